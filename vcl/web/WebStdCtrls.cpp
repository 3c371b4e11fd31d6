// A button is a <button>, an edit an <input type="text">, a label a <label> whose "for" is
// its FocusControl, so that the browser names that control by the label's caption.
#include "WebStdCtrls.h"

#include "WebControls.h"
#include "vcl/StdCtrls.h"

using emscripten::val;

namespace {

val CreateControlElement(const TControl& control, const char* tag, const char* className) {
  val element = CreateElement(tag);
  element.set("id", ElementId(control));
  element.set("className", std::string(className));
  ParentContainer(control).call<void>("append", element);
  return element;
}

// The browser's button clicks on Space, and on Enter and keypad Enter while it has the
// focus: the platform's rule for the focused button.
class ButtonPeer : public TWebPeer {
 public:
  explicit ButtonPeer(TButton& button)
      : TWebPeer(button, CreateControlElement(button, "button", "vcl-button")), button_(button) {
    Element().set("type", std::string("button"));
    Listen("click");
    Changed();
  }
  void Changed() override {
    ApplyBounds();
    Element().set("textContent", button_.Caption());
    Element().set("tabIndex", button_.TabStop() ? 0 : -1);
  }
  void HandleEvent(const std::string&, const val&) override { button_.Click(); }

 private:
  TButton& button_;
};

// Enter in an edit does nothing: there is no HTML form around it to submit.
class EditPeer : public TWebPeer {
 public:
  explicit EditPeer(TEdit& edit)
      : TWebPeer(edit, CreateControlElement(edit, "input", "vcl-edit")), edit_(edit) {
    Element().set("type", std::string("text"));
    Element().set("autocomplete", std::string("off"));
    Element().set("spellcheck", false);
    Listen("input");
    Listen("paste");
    Changed();
  }
  void Changed() override {
    ApplyBounds();
    if (Element()["value"].as<std::string>() != edit_.Text()) Element().set("value", edit_.Text());
    Element().set("tabIndex", edit_.TabStop() ? 0 : -1);
  }
  // Typed, pasted or set by assistive technology: the text as the user left it. A paste
  // goes in as the single-line edit keeps it (up to the first line break), not as the
  // browser would (line breaks dropped).
  void HandleEvent(const std::string& type, const val& event) override {
    if (type == "paste") {
      const val clipboard = event["clipboardData"];
      if (clipboard.isNull() || clipboard.isUndefined()) return;  // the browser's own paste
      event.call<void>("preventDefault");
      const String pasted =
          TEdit::PastedText(clipboard.call<std::string>("getData", std::string("text/plain")));
      val input = Element();
      input.call<void>("setRangeText", pasted, input["selectionStart"], input["selectionEnd"],
                       std::string("end"));
    }
    edit_.TextFromPeer(Element()["value"].as<std::string>());
  }

 private:
  TEdit& edit_;
};

class LabelPeer : public TWebPeer {
 public:
  explicit LabelPeer(TLabel& label)
      : TWebPeer(label, CreateControlElement(label, "label", "vcl-label")), label_(label) {
    // A click on the label does nothing, as on the desktop, where it neither focuses nor
    // changes its control.
    Listen("click");
    Changed();
  }
  void Changed() override {
    ApplyBounds();
    Element().set("textContent", label_.Caption());
    // With AutoSize the label is as wide and tall as its text in the form's font.
    if (label_.AutoSize()) {
      Element()["style"].set("width", std::string("auto"));
      Element()["style"].set("height", std::string("auto"));
    }
    TWinControl* named = label_.FocusControl();
    if (named && named->Peer()) {
      Element().set("htmlFor", ElementId(*named));
    } else {
      Element().call<void>("removeAttribute", std::string("for"));
    }
  }
  void HandleEvent(const std::string&, const val& event) override {
    event.call<void>("preventDefault");
  }

 private:
  TLabel& label_;
};

}  // namespace

std::unique_ptr<TControlPeer> MakeWebButtonPeer(TButton& button) {
  return std::make_unique<ButtonPeer>(button);
}
std::unique_ptr<TControlPeer> MakeWebEditPeer(TEdit& edit) {
  return std::make_unique<EditPeer>(edit);
}
std::unique_ptr<TControlPeer> MakeWebLabelPeer(TLabel& label) {
  return std::make_unique<LabelPeer>(label);
}
