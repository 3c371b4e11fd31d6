// The error box as a modal <dialog> with the role of an alert: the caption in its own bar,
// the error icon, the message (quoted text isolated so that it cannot reorder the words
// around it), and one OK button. However long the message, the box stays within the
// viewport and the message scrolls inside it.
#include "WebErrorBox.h"

#include <emscripten.h>
#include <emscripten/val.h>

using emscripten::val;

namespace {

// The error icon: a red disc with a white cross.
constexpr const char* ErrorIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">)"
    R"(<circle cx="16" cy="16" r="15" fill="#d32f2f" stroke="#8e1b1b"/>)"
    R"(<path d="M10 10 22 22M22 10 10 22" stroke="#fff" stroke-width="3.5"/></svg>)";

int boxes = 0;  // gives each box's parts ids of their own

val Element(const char* tag, const char* className) {
  val element = val::global("document").call<val>("createElement", std::string(tag));
  element.set("className", std::string(className));
  return element;
}

// clang-format off
// A click beside the box (on the backdrop, whose events go to the box itself) leaves the
// focus where it was, as with a desktop box; a closed box leaves the page. (Plain
// JavaScript: it must work after main has returned.)
EM_JS(void, WebKeepModal, (emscripten::EM_VAL dialog), {
  var box = Emval.toValue(dialog);
  box.addEventListener("mousedown", function(event) {
    if (event.target === box) event.preventDefault();
  });
  box.addEventListener("close", function() { box.remove(); });
});
// clang-format on

}  // namespace

void ShowWebErrorBox(const TBoxMessage& message, const String& caption) {
  const std::string id = "vcl-error-" + std::to_string(++boxes);
  val dialog = Element("dialog", "vcl-error");
  dialog.call<void>("setAttribute", std::string("role"), std::string("alertdialog"));
  dialog.call<void>("setAttribute", std::string("aria-labelledby"), id + "-caption");
  dialog.call<void>("setAttribute", std::string("aria-describedby"), id + "-message");

  // A form of method "dialog" closes the box when OK submits it, with no script.
  val form = Element("form", "vcl-error-form");
  form.set("method", std::string("dialog"));
  val bar = Element("div", "vcl-error-caption");
  bar.set("id", id + "-caption");
  bar.set("textContent", caption);
  val icon = Element("span", "vcl-error-icon");
  icon.call<void>("setAttribute", std::string("role"), std::string("img"));
  icon.call<void>("setAttribute", std::string("aria-label"), std::string("Error"));
  icon.set("innerHTML", std::string(ErrorIcon));
  // The message as plain text: what the user typed is shown as typed, never as markup.
  val text = Element("p", "vcl-error-message");
  text.set("id", id + "-message");
  text.set("textContent", message.Shown);
  val body = Element("div", "vcl-error-body");
  body.call<void>("append", icon, text);
  val ok = Element("button", "vcl-error-ok");
  ok.set("textContent", std::string("OK"));
  val buttons = Element("div", "vcl-error-buttons");
  buttons.call<void>("append", ok);
  form.call<void>("append", bar, body, buttons);
  dialog.call<void>("append", form);

  val::global("document")["body"].call<void>("append", dialog);
  WebKeepModal(dialog.as_handle());
  dialog.call<void>("showModal");
  ok.call<void>("focus");
}
