// Control geometry, parenthood, focus order and peer lifetime.
#include "Controls.h"

#include <algorithm>

// Connects controls to their toolkit peers. Every property here is built with a hook to Changed,
// which does nothing until CreatePeers has made a peer, so properties can be set freely
// beforehand. Parents list their children without owning them; deletion follows the component
// owner. Peers are made from the parent down and destroyed from the children up.
TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner),
      Left(0, ChangeHook()),
      Top(0, ChangeHook()),
      Width(0, ChangeHook()),
      Height(0, ChangeHook()),
      Visible(true, ChangeHook()),
      Enabled(true, ChangeHook()),
      AccessibleName("", ChangeHook()),
      AccessibleDescription("", ChangeHook()),
      Hint("", ChangeHook()),
      ShowHint(false, ChangeHook()) {}

TControl::~TControl() {
  // The peer goes first, so the Changed call that ends SetParent finds nobody to tell.
  DestroyPeers();
  SetParent(nullptr);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) {
    auto& siblings = parent_->controls_;
    // Leaving the old parent's list before joining the new one keeps a control in one list at a
    // time; it joins at the end.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->controls_.push_back(this);
  Changed();
}

TColor TControl::BackgroundColor() const {
  // The search climbs until an ancestor overrides this or the top is reached.
  return parent_ ? parent_->BackgroundColor() : clBtnFace;
}

void TControl::Click() {}

void TControl::CreatePeers(TWidgetSet& widgetSet) {
  // A control that already has a peer keeps it, so a second call fills in just the missing ones.
  if (!peer_) {
    peer_ = widgetSet.CreatePeer(*this);
    PeerCreated();
  }
}

void TControl::DestroyPeers() { peer_.reset(); }

void TControl::Changed() {
  if (peer_) peer_->Changed();
}

bool TControl::SetProperty(const String& name, const TPropertyValue& value) {
  if (name == "Left") {
    Left = IntegerValue(name, value);
  } else if (name == "Top") {
    Top = IntegerValue(name, value);
  } else if (name == "Width") {
    Width = IntegerValue(name, value);
  } else if (name == "Height") {
    Height = IntegerValue(name, value);
  } else if (name == "Visible") {
    Visible = BooleanValue(name, value);
  } else if (name == "Enabled") {
    Enabled = BooleanValue(name, value);
  } else if (name == "AccessibleName") {
    AccessibleName = TextValue(name, value);
  } else if (name == "AccessibleDescription") {
    AccessibleDescription = TextValue(name, value);
  } else if (name == "Hint") {
    Hint = TextValue(name, value);
  } else if (name == "ShowHint") {
    ShowHint = BooleanValue(name, value);
  } else {
    return TComponent::SetProperty(name, value);
  }
  return true;
}

// "Save|Saves the file" gives "Save". Without a '|', find returns npos and substr takes the whole
// text.
String GetShortHint(const String& hint) { return hint.substr(0, hint.find('|')); }

TWinControl::TWinControl(TComponent* AOwner)
    : TControl(AOwner), TabOrder(0, ChangeHook()), TabStop(true, ChangeHook()) {}

TWinControl::~TWinControl() {
  // Needed here although ~TControl calls it too: by then the virtual call reaches TControl's
  // version, which does not visit the children.
  DestroyPeers();
  // Children that outlive us (owned elsewhere) lose their parent. They are told nothing:
  // they are being destroyed with their owner, or have no peer to update.
  for (TControl* c : controls_) c->parent_ = nullptr;
  controls_.clear();
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TControl* c : controls_) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (w && w->CanFocus()) list.push_back(w);
  }
  // The sort is stable, so children with equal TabOrder keep the order in which they joined the
  // parent.
  std::stable_sort(list.begin(), list.end(),
                   [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  return list;
}

void TWinControl::CreatePeers(TWidgetSet& widgetSet) {
  // The parent's peer comes first, so a child's peer can find it through Parent() while it is
  // being made.
  TControl::CreatePeers(widgetSet);
  for (TControl* c : controls_) c->CreatePeers(widgetSet);
  // The window's whole tree of peers exists now.
  if (!Parent()) PeersCreated();
}

void TWinControl::PeersCreated() {
  for (TControl* c : controls_) c->PeersCreated();
}

void TWinControl::DestroyPeers() {
  for (TControl* c : controls_) c->DestroyPeers();
  TControl::DestroyPeers();
}

bool TWinControl::SetProperty(const String& name, const TPropertyValue& value) {
  if (name == "TabOrder") {
    TabOrder = IntegerValue(name, value);
  } else if (name == "TabStop") {
    TabStop = BooleanValue(name, value);
  } else {
    return TControl::SetProperty(name, value);
  }
  return true;
}
