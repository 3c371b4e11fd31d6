// Standard controls: their defaults and the properties a form description may set.
#include "StdCtrls.h"

// Sets the starting sizes of the edit, button and label and routes settings given by name to their
// typed properties. A name that a class does not know goes on to its base class, for properties,
// events and references alike. A change made by the program runs the hook given to the property in
// the constructor, while a user's edit comes in through TextFromPeer.
TEdit::TEdit(TComponent* AOwner)
    : TWinControl(AOwner), Text("", [this] {
        Changed();
        if (OnChange) OnChange(this);
      }) {
  Width = 121;
  Height = 21;
}

TNotifyEvent* TEdit::EventSlot(const String& name) {
  return name == "OnChange" ? &OnChange : TWinControl::EventSlot(name);
}

// SetFromPeer does not send the text back to the peer that reported it, so OnChange is called here
// by hand; without that call a user's edit would raise no event.
void TEdit::TextFromPeer(String text) {
  Text.SetFromPeer(std::move(text));
  if (OnChange) OnChange(this);
}

bool TEdit::SetProperty(const String& name, const TPropertyValue& value) {
  if (name == "Text") {
    Text = TextValue(name, value);
  } else {
    return TWinControl::SetProperty(name, value);
  }
  return true;
}

// Without a line break find_first_of gives npos and substr keeps the whole text. "ab\r\ncd" gives
// "ab", and a text that begins with a break gives an empty one.
String TEdit::PastedText(const String& clipboard) {
  return clipboard.substr(0, clipboard.find_first_of("\r\n"));
}

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner),
      Caption("", ChangeHook()),
      Default(false, ChangeHook()),
      Cancel(false, ChangeHook()) {
  Width = 75;
  Height = 25;
}

bool TButton::SetProperty(const String& name, const TPropertyValue& value) {
  if (name == "Caption") {
    Caption = TextValue(name, value);
  } else if (name == "Default") {
    Default = BooleanValue(name, value);
  } else if (name == "Cancel") {
    Cancel = BooleanValue(name, value);
  } else {
    return TWinControl::SetProperty(name, value);
  }
  return true;
}

TNotifyEvent* TButton::EventSlot(const String& name) {
  return name == "OnClick" ? &OnClick : TWinControl::EventSlot(name);
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

TLabel::TLabel(TComponent* AOwner)
    : TGraphicControl(AOwner), Caption("", ChangeHook()), AutoSize(true, ChangeHook()) {
  Width = 65;
  Height = 13;
}

bool TLabel::SetProperty(const String& name, const TPropertyValue& value) {
  if (name == "Caption") {
    Caption = TextValue(name, value);
  } else if (name == "AutoSize") {
    AutoSize = BooleanValue(name, value);
  } else {
    return TGraphicControl::SetProperty(name, value);
  }
  return true;
}

TReferenceSetter TLabel::ReferenceProperty(const String& name) {
  if (name != "FocusControl") return TGraphicControl::ReferenceProperty(name);
  // The setter holds this label's address, so it must be called while the label still exists.
  return [this](TComponent* target) {
    auto* control = dynamic_cast<TWinControl*>(target);
    if (!control) {
      throw Exception("FocusControl " + target->Name + " is not a control that takes the focus");
    }
    SetFocusControl(control);
  };
}

// Both pointers are set together, because Notification compares one and clears both. Naming the
// same control again returns before Changed.
void TLabel::SetFocusControl(TWinControl* control) {
  if (control == focusControl_) return;
  focusControl_ = control;
  focusComponent_ = control;
  Changed();
}

void TLabel::Notification(TComponent* removed) {
  // Compared as components: the control part of the removed object no longer exists.
  if (removed == focusComponent_) {
    // The link is cleared before Changed runs, so nothing that Changed updates can follow it to
    // the removed control.
    focusControl_ = nullptr;
    focusComponent_ = nullptr;
    Changed();
  }
  TGraphicControl::Notification(removed);
}
