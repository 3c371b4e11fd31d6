// Reads a form description in the platform's text format and builds the form from it.
#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "Classes.h"

// One "object Name: TClass ... end" block.
struct TDescribedProperty {
  String Name;  // may be dotted: "Font.Height"
  TPropertyValue Value;
};
struct TDescribedObject {
  String Name;
  String ClassName;
  int Line = 0;
  std::vector<TDescribedProperty> Properties;
  std::vector<TDescribedObject> Children;
};

// Parses a whole description: exactly one top-level object. Raises Exception whose message
// names the line of the fault.
TDescribedObject ParseFormDescription(std::string_view text);

class TWinControl;

// What a form class publishes to its description: the fields that receive the created
// controls and the methods that event properties may name. Both are given the form.
struct TPublishedField {
  String Name;
  std::function<bool(TComponent& form, TComponent* component)> Bind;  // false: wrong class
};
struct TPublishedMethod {
  String Name;
  std::function<TNotifyEvent(TComponent& form)> Make;
};
struct TPublished {
  std::vector<TPublishedField> Fields;
  std::vector<TPublishedMethod> Methods;
};

// Applies a parsed description to a form: its properties, then its controls in the order
// written, each bound to the published field of its name and its events to published
// methods. Raises Exception naming the line of any fault, including a published field that
// gets no control.
void BuildForm(TWinControl& form, const TDescribedObject& root, const TPublished& published);
