// Visual controls: position, size, parent, focus order, and their peers.
#pragma once
#include <memory>
#include <vector>

#include "Classes.h"
#include "Graphics.h"
#include "WidgetSet.h"

class TWinControl;

// The keys the class library itself gives a meaning to, whatever the toolkit: Tab and
// Shift+Tab between controls, Enter (either one) and Escape for a form's Default and Cancel
// buttons, Space on a button, and the track bar's steps.
enum class TKey {
  Tab,
  ShiftTab,
  Enter,
  KeypadEnter,
  Escape,
  Space,
  Left,
  Right,
  Up,
  Down,
  PageUp,
  PageDown,
  Home,
  End
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);

  // Position in the parent's client area, and size.
  TProperty<int> Left;
  TProperty<int> Top;
  TProperty<int> Width;
  TProperty<int> Height;
  TProperty<bool> Visible;
  TProperty<bool> Enabled;
  // What assistive technology tells of the control, where its own text does not say it
  // (a drawing, for instance). Empty: the toolkit's own name, such as a label's caption.
  TProperty<String> AccessibleName;
  TProperty<String> AccessibleDescription;
  // The text the toolkit's tooltip shows while the pointer rests on the control, and
  // whether it shows at all (off by default, as the platform has it). Neither ever changes
  // how the control looks at rest.
  TProperty<String> Hint;
  TProperty<bool> ShowHint;

  // Whether the control takes keyboard focus.
  virtual bool CanFocus() const { return false; }
  // The colour its background shows: its own, or its parent's.
  virtual TColor BackgroundColor() const;

  // Runs a click as the user's: the OnClick handler of those controls that have one.
  virtual void Click();

  TControlPeer* Peer() const { return peer_.get(); }
  // Creates the toolkit peers of this control and everything inside it.
  virtual void CreatePeers(TWidgetSet& widgetSet);
  // Destroys them again, the innermost first.
  virtual void DestroyPeers();

  bool SetProperty(const String& name, const TPropertyValue& value) override;

 protected:
  // Tells the peer, if there is one, that a property changed.
  virtual void Changed();
  std::function<void()> ChangeHook() {
    return [this] { Changed(); };
  }
  // Called after the peer has been made.
  virtual void PeerCreated() {}
  // Called on every control of a window once the peers of all its controls exist, so that
  // a peer may refer to another control's (a label to its FocusControl's).
  virtual void PeersCreated() {}

 private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  std::unique_ptr<TControlPeer> peer_;
};

// The part of a hint that its tooltip shows: the text before the first '|' (the rest is the
// longer form a status line may show), or all of it.
String GetShortHint(const String& hint);

// A control that can hold others and take the focus.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(index); }
  // The focusable children in the order Tab visits them.
  std::vector<TWinControl*> TabList() const;

  TProperty<int> TabOrder;
  TProperty<bool> TabStop;

  bool CanFocus() const override { return TabStop; }
  void CreatePeers(TWidgetSet& widgetSet) override;
  void DestroyPeers() override;
  bool SetProperty(const String& name, const TPropertyValue& value) override;

 protected:
  void PeersCreated() override;

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
};

// A control drawn on its parent, which never takes the focus.
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
};
