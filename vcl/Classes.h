// The root classes: objects, owned components, events, and values read from a form description.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "SysUtils.h"

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent;
using TReferenceSetter = std::function<void(TComponent* target)>;

// A value as a form description writes it.
struct TPropertyValue {
  enum TKind { Integer, Text, Identifier, Boolean, Set };
  TKind Kind = Integer;
  long long Int = 0;          // Integer
  String Str;                 // Text, or the name of an Identifier
  bool Bool = false;          // Boolean
  std::vector<String> Items;  // Set
  int Line = 0;               // where it stands in the description
};

// A property that tells its owner when a new value is stored, so that a peer can mirror it.
// Reading it gives the value; assigning stores and notifies only when the value differs.
template <class T>
class TProperty {
 public:
  explicit TProperty(T initial, std::function<void()> changed = {})
      : value_(std::move(initial)), changed_(std::move(changed)) {}
  TProperty(const TProperty&) = delete;
  // Copies the value only: each property keeps telling its own owner.
  TProperty& operator=(const TProperty& other) { return *this = other.value_; }

  operator const T&() const { return value_; }
  const T& operator()() const { return value_; }
  // Stores the value and tells the owner, only when it differs. A copy goes into the value
  // already held, so a string keeps its buffer: setting one again and again takes no memory.
  TProperty& operator=(const T& value) {
    if (!(value == value_)) {
      value_ = value;
      if (changed_) changed_();
    }
    return *this;
  }
  TProperty& operator=(T&& value) {
    if (!(value == value_)) {
      value_ = std::move(value);
      if (changed_) changed_();
    }
    return *this;
  }
  // Stores a value that came from the peer itself, so nothing is sent back to it.
  void SetFromPeer(T value) { value_ = std::move(value); }

 private:
  T value_;
  std::function<void()> changed_;
};

// A component belongs to an owner, which destroys it. Components are named and can take
// their property values from a form description.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(index); }
  TComponent* FindComponent(const String& name) const;

  // The class name as a form description writes it ("TButton").
  virtual String ClassName() const = 0;

  // Sets a property read from a form description. Returns false when the class has no
  // property of that name; throws Exception when the value does not suit it.
  virtual bool SetProperty(const String& name, const TPropertyValue& value);
  // The event slot of that name ("OnClick"), or nullptr when the class has none.
  virtual TNotifyEvent* EventSlot(const String& name);
  // The setter of a property whose value names another component of the form
  // ("FocusControl = TrackBarMinProb"), or an empty function when the class has none. The
  // reader calls it once the whole description is read, so the name may come further down.
  // It raises Exception when the component does not suit the property.
  virtual TReferenceSetter ReferenceProperty(const String& name);

  String Name;

 protected:
  // A component owned by this one is being destroyed (its own destructor has already run,
  // so only its address may be used). Passed on to every other owned component, so that
  // one referring to it (a label's FocusControl) lets go.
  virtual void Notification(TComponent* removed);

 private:
  TComponent* owner_;
  std::vector<TComponent*> components_;
};

// Helpers for SetProperty: check the kind of a value and raise a readable error otherwise.
int IntegerValue(const String& property, const TPropertyValue& value);
String TextValue(const String& property, const TPropertyValue& value);
bool BooleanValue(const String& property, const TPropertyValue& value);
String IdentifierValue(const String& property, const TPropertyValue& value);

// The value of an identifier from the names a property accepts.
template <class E>
E EnumValue(const String& property, const TPropertyValue& value,
            std::initializer_list<std::pair<const char*, E>> names) {
  const String name = IdentifierValue(property, value);
  for (const auto& [text, e] : names) {
    if (name == text) return e;
  }
  throw Exception("property " + property + " has no value " + name);
}
