// The error box as a modal <dialog> with the role of an alert: the caption in its own bar,
// the error icon, the message (quoted text isolated so that it cannot reorder the words
// around it), and one OK button. However long the message, the box stays within the
// viewport and the message scrolls inside it.
#include "WebErrorBox.h"

#include <emscripten.h>

#include <string>

namespace {

// The error icon: a red disc with a white cross.
constexpr const char* ErrorIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">)"
    R"(<circle cx="16" cy="16" r="15" fill="#d32f2f" stroke="#8e1b1b"/>)"
    R"(<path d="M10 10 22 22M22 10 10 22" stroke="#fff" stroke-width="3.5"/></svg>)";

int boxes = 0;  // gives each box's parts ids of their own

// clang-format off
// The whole box, opened. A form of method "dialog" closes it when OK submits it, with no
// script; the message is plain text (what the user typed is shown as typed, never as
// markup). A click beside the box (on the backdrop, whose events go to the box itself)
// leaves the focus where it was, as with a desktop box; a closed box leaves the page. (Plain
// JavaScript: it must work after main has returned.)
EM_JS(void, WebShowErrorBox, (const char* id, const char* caption, const char* message,
                              const char* icon), {
  var make = function(tag, className) {
    var element = document.createElement(tag);
    element.className = className;
    return element;
  };
  var name = UTF8ToString(id);
  var dialog = make("dialog", "vcl-error");
  dialog.setAttribute("role", "alertdialog");
  dialog.setAttribute("aria-labelledby", name + "-caption");
  dialog.setAttribute("aria-describedby", name + "-message");
  var form = make("form", "vcl-error-form");
  form.method = "dialog";
  var bar = make("div", "vcl-error-caption");
  bar.id = name + "-caption";
  bar.textContent = UTF8ToString(caption);
  var picture = make("span", "vcl-error-icon");
  picture.setAttribute("role", "img");
  picture.setAttribute("aria-label", "Error");
  picture.innerHTML = UTF8ToString(icon);
  var text = make("p", "vcl-error-message");
  text.id = name + "-message";
  text.textContent = UTF8ToString(message);
  var body = make("div", "vcl-error-body");
  body.append(picture, text);
  var ok = make("button", "vcl-error-ok");
  ok.textContent = "OK";
  var buttons = make("div", "vcl-error-buttons");
  buttons.append(ok);
  form.append(bar, body, buttons);
  dialog.append(form);
  document.body.append(dialog);
  dialog.addEventListener("mousedown", function(event) {
    if (event.target === dialog) event.preventDefault();
  });
  dialog.addEventListener("close", function() { dialog.remove(); });
  dialog.showModal();
  ok.focus();
});
// clang-format on

}  // namespace

void ShowWebErrorBox(const TBoxMessage& message, const String& caption) {
  const std::string id = "vcl-error-" + std::to_string(++boxes);
  WebShowErrorBox(id.c_str(), caption.c_str(), message.Shown.c_str(), ErrorIcon);
}
