// The form on the page: a box with a caption bar above a client area of the form's client
// size, colour and font, in which each control's element sits at its designed place. The
// caption is also the page's title.
#include "WebForms.h"

#include <emscripten.h>

#include "WebControls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

std::string Px(int n) { return std::to_string(n) + "px"; }

// clang-format off
// A page that has more than the window gives its forms a place: the element with the id
// "vcl-forms"; otherwise they go at the end of the page.
EM_JS(void, WebAppendToBody, (int element), {
  (document.getElementById("vcl-forms") || document.body).append(Module["vclPage"].get(element));
});

// Whether anything outside the form can take the focus with Tab: a link, a button, a field
// or an element with a tab stop, that is shown and enabled.
EM_JS(int, WebPageHasFocusOutside, (int form), {
  var box = Module["vclPage"].get(form);
  var all = document.querySelectorAll("a[href], button, input, select, textarea, [tabindex]");
  for (var i = 0; i < all.length; ++i) {
    var e = all[i];
    if (box.contains(e) || e.disabled || e.tabIndex < 0 || e.closest("[hidden], dialog")) continue;
    if (e.getClientRects().length) return 1;
  }
  return 0;
});

EM_JS(int, WebTargetIsButton, (int event), {
  return Module["vclPage"].get(event).target.tagName === "BUTTON";
});

EM_JS(int, WebTargetIs, (int event, int element), {
  var page = Module["vclPage"];
  return page.get(event).target === page.get(element);
});

// The box at left, top of the page where designed, else where the page's flow puts it.
EM_JS(void, WebPlaceForm, (int box, int designed, int left, int top), {
  var style = Module["vclPage"].get(box).style;
  style.position = designed ? "absolute" : "";
  style.margin = designed ? "0" : "";
  style.left = designed ? left + "px" : "";
  style.top = designed ? top + "px" : "";
});

// The caption (also the page's title) and the client area's size, colours and font.
EM_JS(void, WebStyleForm, (int caption, int client, const char* text, int width, int height,
                           const char* color, const char* fontColor, const char* font,
                           const char* decoration), {
  var page = Module["vclPage"], title = UTF8ToString(text);
  document.title = title;
  if (page.get(caption).textContent !== title) page.get(caption).textContent = title;
  var style = page.get(client).style;
  style.width = width + "px";
  style.height = height + "px";
  style.backgroundColor = UTF8ToString(color);
  style.color = UTF8ToString(fontColor);
  style.font = UTF8ToString(font);
  style.textDecoration = UTF8ToString(decoration);
});
// clang-format on

// The CSS font of the form's font: the named face first, then the nearest sans-serif.
std::string CssFont(const TFont& f) {
  std::string font;
  for (TFontStyle s : f.Style) {
    if (s == fsItalic) font += "italic ";
    if (s == fsBold) font += "bold ";
  }
  font += Px(f.Height < 0 ? -f.Height : f.Height);
  return font + " \"" + f.Name + "\", \"Liberation Sans\", Arial, sans-serif";
}

class FormPeer : public TWebPeer {
 public:
  explicit FormPeer(TForm& form)
      : TWebPeer(form, CreateElement("section", ElementId(form), "vcl-form")), form_(form) {
    const JsObject box = Element();
    caption_ = CreateElement("div", ElementId(form) + "-caption", "vcl-caption", box);
    SetAttribute(box, "aria-labelledby", ElementId(form) + "-caption");
    client_ = CreateElement("div", "", "vcl-client", box);
    SetProperty(box, "hidden", 1);
    Listen(client_, "keydown");
    WebAppendToBody(box);
    Changed();
  }
  ~FormPeer() override {
    RemoveElement(caption_);
    RemoveElement(client_);
  }

  JsObject Container() const override { return client_; }

  void Changed() override {
    std::string decoration;
    for (TFontStyle s : form_.Font.Style) {
      if (s == fsUnderline) decoration += " underline";
      if (s == fsStrikeOut) decoration += " line-through";
    }
    WebStyleForm(caption_, client_, form_.Caption().c_str(), form_.ClientWidth(),
                 form_.ClientHeight(), CssColor(form_.Color()).c_str(),
                 CssColor(form_.Font.Color).c_str(), CssFont(form_.Font).c_str(),
                 decoration.empty() ? "none" : decoration.c_str());
    // poDesigned: the box at the designed Left and Top of the page, as a window on the screen.
    WebPlaceForm(Element(), form_.Position() == poDesigned, form_.Left(), form_.Top());
    if (form_.Visible() && !shown_) Show();
    if (!form_.Visible() && shown_) {
      shown_ = false;
      SetProperty(Element(), "hidden", 1);
    }
  }

  // Enter and Escape press the form's default and cancel buttons (TForm::DialogButton) when
  // the focus is not on a button (a focused button takes Enter itself). Tab from the last
  // control goes round to the first, Shift+Tab from the first to the last, as in a window,
  // where the form is all the page has to focus; on a page with more, Tab goes on to it (and
  // comes back in order).
  void HandleEvent(const std::string&, JsObject event) override {
    const std::optional<TKey> key = KeyOf(event);
    if (!key) return;
    if (key == TKey::Tab || key == TKey::ShiftTab) return WrapTab(event);
    if (WebTargetIsButton(event) && key != TKey::Escape) return;
    if (TButton* button = form_.DialogButton(*key)) {
      CallMethod(event, "preventDefault");
      button->Click();
    }
  }

 private:
  void WrapTab(JsObject event) {
    const std::vector<TWinControl*> tabList = form_.TabList();
    if (tabList.empty()) return;
    const bool back = NumberProperty(event, "shiftKey") != 0;
    auto* from = dynamic_cast<TWebPeer*>((back ? tabList.front() : tabList.back())->Peer());
    auto* to = dynamic_cast<TWebPeer*>((back ? tabList.back() : tabList.front())->Peer());
    if (!from || !to || !WebTargetIs(event, from->Element())) return;
    if (WebPageHasFocusOutside(Element())) return;
    CallMethod(event, "preventDefault");
    CallMethod(to->Element(), "focus");
  }

  // Tab follows the order of the elements: the focusable ones are moved to the end of the
  // client area in TabOrder (their places on screen are their own), and the first takes the
  // focus, as in a window that opens.
  void Show() {
    shown_ = true;
    SetProperty(Element(), "hidden", 0);
    const std::vector<TWinControl*> tabList = form_.TabList();
    for (TWinControl* c : tabList) {
      if (auto* peer = dynamic_cast<TWebPeer*>(c->Peer())) AppendElement(client_, peer->Element());
    }
    if (!tabList.empty()) {
      if (auto* first = dynamic_cast<TWebPeer*>(tabList.front()->Peer())) {
        CallMethod(first->Element(), "focus");
      }
    }
  }

  TForm& form_;
  JsObject caption_ = 0;
  JsObject client_ = 0;
  bool shown_ = false;
};

}  // namespace

std::unique_ptr<TControlPeer> MakeWebFormPeer(TForm& form) {
  return std::make_unique<FormPeer>(form);
}
