// A button is a <button>, an edit an <input type="text">, a label a <label> whose "for" is
// its FocusControl, so that the browser names that control by the label's caption.
#include "WebStdCtrls.h"

#include <emscripten.h>

#include "WebControls.h"
#include "vcl/StdCtrls.h"

namespace {

JsObject CreateControlElement(const TControl& control, const char* tag, const char* className) {
  return CreateElement(tag, ElementId(control), className, ParentContainer(control));
}

// clang-format off
// Whether a paste event carries the clipboard (without, the browser pastes by itself), and
// the clipboard's text.
EM_JS(int, WebHasClipboard, (int event), {
  return !!Module["vclPage"].get(event).clipboardData;
});

EM_JS(int, WebClipboardText, (int event, char* buffer, int size), {
  var text = Module["vclPage"].get(event).clipboardData.getData("text/plain");
  stringToUTF8(text, buffer, size);
  return lengthBytesUTF8(text);
});

// Puts the text in place of the selection, the caret after it.
EM_JS(void, WebReplaceSelection, (int input, const char* text), {
  var e = Module["vclPage"].get(input);
  e.setRangeText(UTF8ToString(text), e.selectionStart, e.selectionEnd, "end");
});
// clang-format on

// The browser's button clicks on Space, and on Enter and keypad Enter while it has the
// focus: the platform's rule for the focused button.
class ButtonPeer : public TWebPeer {
 public:
  explicit ButtonPeer(TButton& button)
      : TWebPeer(button, CreateControlElement(button, "button", "vcl-button")), button_(button) {
    SetProperty(Element(), "type", "button");
    Listen("click");
    Changed();
  }
  void Changed() override {
    ApplyBounds();
    SetProperty(Element(), "textContent", button_.Caption());
    SetProperty(Element(), "tabIndex", button_.TabStop() ? 0 : -1);
  }
  void HandleEvent(const std::string&, JsObject) override { button_.Click(); }

 private:
  TButton& button_;
};

// Enter in an edit does nothing: there is no HTML form around it to submit.
class EditPeer : public TWebPeer {
 public:
  explicit EditPeer(TEdit& edit)
      : TWebPeer(edit, CreateControlElement(edit, "input", "vcl-edit")), edit_(edit) {
    SetProperty(Element(), "type", "text");
    SetProperty(Element(), "autocomplete", "off");
    SetProperty(Element(), "spellcheck", 0);
    Listen("input");
    Listen("paste");
    Changed();
  }
  void Changed() override {
    ApplyBounds();
    SetProperty(Element(), "value", edit_.Text());  // (only where it differs: the caret stays)
    SetProperty(Element(), "tabIndex", edit_.TabStop() ? 0 : -1);
  }
  // Typed, pasted or set by assistive technology: the text as the user left it. A paste
  // goes in as the single-line edit keeps it (up to the first line break), not as the
  // browser would (line breaks dropped).
  void HandleEvent(const std::string& type, JsObject event) override {
    if (type == "paste") {
      if (!WebHasClipboard(event)) return;  // the browser's own paste
      CallMethod(event, "preventDefault");
      const std::string clipboard = ReadPageText(
          [event](char* buffer, int size) { return WebClipboardText(event, buffer, size); });
      WebReplaceSelection(Element(), TEdit::PastedText(clipboard).c_str());
    }
    edit_.TextFromPeer(TextProperty(Element(), "value"));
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
    SetProperty(Element(), "textContent", label_.Caption());
    // With AutoSize the label is as wide and tall as its text in the form's font.
    if (label_.AutoSize()) {
      SetStyle(Element(), "width", "auto");
      SetStyle(Element(), "height", "auto");
    }
    TWinControl* named = label_.FocusControl();
    SetAttribute(Element(), "for", named && named->Peer() ? ElementId(*named) : std::string());
  }
  void HandleEvent(const std::string&, JsObject event) override {
    CallMethod(event, "preventDefault");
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
