// The form on the page: a box with a caption bar above a client area of the form's client
// size, colour and font, in which each control's element sits at its designed place. The
// caption is also the page's title.
#include "WebForms.h"

#include "WebControls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using emscripten::val;

namespace {

std::string Px(int n) { return std::to_string(n) + "px"; }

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
  explicit FormPeer(TForm& form) : TWebPeer(form, CreateElement("section")), form_(form) {
    val box = Element();
    box.set("className", std::string("vcl-form"));
    box.set("id", ElementId(form));
    caption_ = CreateElement("div");
    caption_.set("className", std::string("vcl-caption"));
    caption_.set("id", ElementId(form) + "-caption");
    box.call<void>("setAttribute", std::string("aria-labelledby"), ElementId(form) + "-caption");
    client_ = CreateElement("div");
    client_.set("className", std::string("vcl-client"));
    box.call<void>("append", caption_, client_);
    box.set("hidden", true);
    Listen(client_, "keydown");
    val::global("document")["body"].call<void>("append", box);
    Changed();
  }

  val Container() const override { return client_; }

  void Changed() override {
    val::global("document").set("title", form_.Caption());
    caption_.set("textContent", form_.Caption());
    val style = client_["style"];
    style.set("width", Px(form_.ClientWidth()));
    style.set("height", Px(form_.ClientHeight()));
    style.set("backgroundColor", CssColor(form_.Color()));
    style.set("color", CssColor(form_.Font.Color));
    style.set("font", CssFont(form_.Font));
    std::string decoration;
    for (TFontStyle s : form_.Font.Style) {
      if (s == fsUnderline) decoration += " underline";
      if (s == fsStrikeOut) decoration += " line-through";
    }
    style.set("textDecoration", decoration.empty() ? std::string("none") : decoration);
    // poDesigned: the box at the designed Left and Top of the page, as a window on the screen.
    val placement = Element()["style"];
    const bool designed = form_.Position() == poDesigned;
    placement.set("position", std::string(designed ? "absolute" : ""));
    placement.set("margin", std::string(designed ? "0" : ""));
    placement.set("left", designed ? Px(form_.Left()) : std::string());
    placement.set("top", designed ? Px(form_.Top()) : std::string());
    const bool hidden = Element()["hidden"].as<bool>();
    if (form_.Visible() && hidden) Show();
    if (!form_.Visible() && !hidden) Element().set("hidden", true);
  }

  // Enter and Escape press the form's default and cancel buttons when the focus is not on a
  // button (a focused button takes Enter itself). Tab from the last control goes round to the
  // first, Shift+Tab from the first to the last, as in a window.
  void HandleEvent(const std::string&, const val& event) override {
    const std::string key = event["key"].as<std::string>();
    if (key == "Tab") return WrapTab(event);
    if (key != "Enter" && key != "Escape") return;
    if (event["target"]["tagName"].as<std::string>() == "BUTTON") return;
    for (int i = 0; i < form_.ControlCount(); ++i) {
      auto* button = dynamic_cast<TButton*>(form_.Controls(i));
      if (!button || !button->Enabled()) continue;
      if (key == "Enter" ? button->Default() : button->Cancel()) {
        event.call<void>("preventDefault");
        button->Click();
        return;
      }
    }
  }

 private:
  void WrapTab(const val& event) {
    const std::vector<TWinControl*> tabList = form_.TabList();
    if (tabList.empty()) return;
    const bool back = event["shiftKey"].as<bool>();
    auto* from = dynamic_cast<TWebPeer*>((back ? tabList.front() : tabList.back())->Peer());
    auto* to = dynamic_cast<TWebPeer*>((back ? tabList.back() : tabList.front())->Peer());
    if (!from || !to || !(event["target"] == from->Element())) return;
    event.call<void>("preventDefault");
    to->Element().call<void>("focus");
  }

  // Tab follows the order of the elements: the focusable ones are moved to the end of the
  // client area in TabOrder (their places on screen are their own), and the first takes the
  // focus, as in a window that opens.
  void Show() {
    Element().set("hidden", false);
    const std::vector<TWinControl*> tabList = form_.TabList();
    for (TWinControl* c : tabList) {
      if (auto* peer = dynamic_cast<TWebPeer*>(c->Peer())) {
        client_.call<void>("append", peer->Element());
      }
    }
    if (!tabList.empty()) {
      if (auto* first = dynamic_cast<TWebPeer*>(tabList.front()->Peer())) {
        first->Element().call<void>("focus");
      }
    }
  }

  TForm& form_;
  val caption_ = val::undefined();
  val client_ = val::undefined();
};

}  // namespace

std::unique_ptr<TControlPeer> MakeWebFormPeer(TForm& form) {
  return std::make_unique<FormPeer>(form);
}
