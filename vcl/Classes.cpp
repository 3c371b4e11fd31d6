// Component ownership and the value checks used when reading a form description.
#include "Classes.h"

#include <algorithm>
#include <climits>

// Links components into an ownership tree: a constructor adds the new component to its owner's
// list, and the destructor deletes what it owns, tells the owner and then leaves that list.
// Notification carries the news down through the owner's other components. The value helpers turn
// a parsed value into a C++ type or throw an Exception that names the property.
TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // Destroy what we own, the last created first; each child unlinks itself as it goes.
  while (!components_.empty()) delete components_.back();
  if (owner_) {
    // The owner is told while this component is still in its list, so Notification has to skip the
    // removed address: a virtual call on it would reach an object already half destroyed.
    owner_->Notification(this);
    auto& siblings = owner_->components_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

TComponent* TComponent::FindComponent(const String& name) const {
  for (TComponent* c : components_) {
    if (c->Name == name) return c;
  }
  return nullptr;
}

bool TComponent::SetProperty(const String& name, const TPropertyValue& value) {
  if (name == "Name") {
    Name = TextValue(name, value);
    return true;
  }
  if (name == "Tag") {
    IntegerValue(name, value);
    return true;
  }
  return false;
}

TNotifyEvent* TComponent::EventSlot(const String&) { return nullptr; }

TReferenceSetter TComponent::ReferenceProperty(const String&) { return {}; }

void TComponent::Notification(TComponent* removed) {
  for (TComponent* c : components_) {
    if (c != removed) c->Notification(removed);
  }
}

namespace {
[[noreturn]] void WrongKind(const String& property, const char* wanted) {
  throw Exception("property " + property + " needs " + wanted);
}
}  // namespace

int IntegerValue(const String& property, const TPropertyValue& value) {
  if (value.Kind != TPropertyValue::Integer) WrongKind(property, "an integer");
  // The parser delivers 64-bit values, so the range is checked before narrowing: 2147483647
  // passes, while $FFFFFFFF (4294967295) throws instead of turning into -1.
  if (value.Int < INT_MIN || value.Int > INT_MAX) {
    throw Exception("property " + property + " is out of range");
  }
  return static_cast<int>(value.Int);
}

String TextValue(const String& property, const TPropertyValue& value) {
  if (value.Kind != TPropertyValue::Text) WrongKind(property, "a string");
  return value.Str;
}

bool BooleanValue(const String& property, const TPropertyValue& value) {
  if (value.Kind != TPropertyValue::Boolean) WrongKind(property, "True or False");
  return value.Bool;
}

String IdentifierValue(const String& property, const TPropertyValue& value) {
  if (value.Kind != TPropertyValue::Identifier) WrongKind(property, "a name");
  return value.Str;
}
