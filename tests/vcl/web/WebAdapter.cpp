// The conformance suite's adapter for the web widgetset, run in headless Chromium by
// run_conformance.mjs. It reads what the browser shows (the DOM, computed style and geometry,
// document.activeElement, <label>.control, the canvas as a screenshot shows it) and has the
// driver deliver the user's input as trusted browser input (real keys, clicks, typing, a
// drag, a paste from the clipboard). The test binary is built with Asyncify: while the driver
// works, the test's stack is suspended and the page's events run the program as they would.
#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>

#include "vcl/conformance/WidgetSetAdapter.h"

using emscripten::val;

namespace conformance {
namespace {

// clang-format off
// Asks the driver (run_conformance.mjs, through puppeteer's exposeFunction) to act and waits
// until it has: the browser has delivered the input and run its handlers.
EM_ASYNC_JS(void, DriverDo, (const char* request), {
  await conformanceDriver(UTF8ToString(request));
});
// The same from inside a posted action, which runs while the test's stack is suspended and
// so cannot wait: the next posted action waits for it instead.
EM_JS(void, DriverStart, (const char* request), {
  Module.conformancePending.push(conformanceDriver(UTF8ToString(request)));
});
// The paint box's pixels as a screenshot of its place on the page shows them, 0xRRGGBB.
EM_ASYNC_JS(void, DriverScreenPixels, (const char* request, std::uint32_t* out, int count), {
  const pixels = JSON.parse(await conformanceDriver(UTF8ToString(request)));
  if (pixels.length !== count) throw new Error("the screenshot has " + pixels.length + " pixels");
  HEAPU32.set(pixels, out >> 2);
});
// Lets time pass with the browser's loop running.
EM_ASYNC_JS(void, Sleep, (int ms), {
  await new Promise(function(done) { setTimeout(done, ms); });
});
// Lets the browser lay out and paint: two animation frames.
EM_ASYNC_JS(void, NextFrames, (), {
  await new Promise(requestAnimationFrame);
  await new Promise(requestAnimationFrame);
});
// Runs posted action id from the browser's loop (a task of its own), once the input that
// earlier posted actions started has been delivered.
EM_JS(void, PostToLoop, (int id), {
  Module.conformancePending = Module.conformancePending || [];
  Module.conformanceChain = (Module.conformanceChain || Promise.resolve())
      .then(function() { return new Promise(function(done) { setTimeout(done, 0); }); })
      .then(function() {
        Module["ConformanceRunPosted"](id);
        return Promise.all(Module.conformancePending.splice(0));
      });
});
// Tells the adapter when the page opens a modal dialog (the error box), right after it is up.
EM_JS(void, WatchModalDialogs, (), {
  Module.conformancePending = Module.conformancePending || [];
  if (HTMLDialogElement.prototype.conformanceWatched) return;
  var showModal = HTMLDialogElement.prototype.showModal;
  HTMLDialogElement.prototype.showModal = function() {
    showModal.call(this);
    Module["ConformanceBoxShown"](this);
  };
  HTMLDialogElement.prototype.conformanceWatched = true;
});
// clang-format on

val Document() { return val::global("document"); }

val ElementOf(const TControl& control) {
  val element = Document().call<val>("getElementById", control.Name);
  if (element.isNull()) throw Exception(control.Name + " has no element on the page");
  return element;
}

val Style(const val& element) { return val::global("getComputedStyle")(element); }

// "rgb(r, g, b)" as the browser computes colours.
TColor ParseColor(const std::string& css) {
  int r = 0, g = 0, b = 0;
  if (std::sscanf(css.c_str(), "rgb(%d, %d, %d)", &r, &g, &b) != 3) {
    throw Exception("not an opaque colour: " + css);
  }
  return RGB(r, g, b);
}

int Round(const val& number) { return static_cast<int>(std::lround(number.as<double>())); }

std::string Quoted(const std::string& text) {
  return val::global("JSON").call<std::string>("stringify", text);
}

const TControl* ControlById(const TControl& within, const std::string& id) {
  const TWinControl* parent = dynamic_cast<const TWinControl*>(&within);
  for (int i = 0; parent && i < parent->ControlCount(); ++i) {
    if (parent->Controls(i)->Name == id) return parent->Controls(i);
  }
  return nullptr;
}

const char* KeyName(Key key) {
  switch (key) {
    case Key::Tab:
      return "Tab";
    case Key::ShiftTab:
      return "Shift+Tab";
    case Key::Enter:
      return "Enter";
    case Key::KeypadEnter:
      return "NumpadEnter";
    case Key::Escape:
      return "Escape";
    case Key::Space:
      return "Space";
    case Key::Left:
      return "ArrowLeft";
    case Key::Right:
      return "ArrowRight";
    case Key::Up:
      return "ArrowUp";
    case Key::Down:
      return "ArrowDown";
    case Key::PageUp:
      return "PageUp";
    case Key::PageDown:
      return "PageDown";
    case Key::Home:
      return "Home";
    case Key::End:
      return "End";
  }
  return "";
}

class WebAdapter;
WebAdapter* current = nullptr;  // the adapter of the running test

class WebAdapter : public WidgetSetAdapter {
 public:
  WebAdapter() {
    current = this;
    WatchModalDialogs();
  }
  ~WebAdapter() override {
    PressOkIfDue();
    current = nullptr;
  }

  String Name() const override { return "web"; }

  void ProcessEvents() override {
    if (inPosted_) return;  // (the loop is running already)
    NextFrames();
    PressOkIfDue();
  }

  // The form: where its box sits on the page, and its client area's size.
  Rect Bounds(const TControl& control) override {
    val element = ElementOf(control);
    val rect = element.call<val>("getBoundingClientRect");
    if (dynamic_cast<const TForm*>(&control)) {
      val client = Client(control);
      return {Round(rect["left"]) + Round(val::global("scrollX")),
              Round(rect["top"]) + Round(val::global("scrollY")), Round(client["clientWidth"]),
              Round(client["clientHeight"])};
    }
    val parent = element["offsetParent"].call<val>("getBoundingClientRect");
    return {
        Round(rect["left"]) - Round(parent["left"]) - Round(element["offsetParent"]["clientLeft"]),
        Round(rect["top"]) - Round(parent["top"]) - Round(element["offsetParent"]["clientTop"]),
        Round(rect["width"]), Round(rect["height"])};
  }
  // A form's title is the caption bar it shows, which the page's title must repeat.
  String Text(const TControl& control) override {
    val element = ElementOf(control);
    if (dynamic_cast<const TForm*>(&control)) {
      const std::string shown =
          element.call<val>("querySelector", std::string(".vcl-caption"))["textContent"]
              .as<std::string>();
      const std::string title = Document()["title"].as<std::string>();
      return shown == title ? shown : "caption bar '" + shown + "', page title '" + title + "'";
    }
    if (element["tagName"].as<std::string>() == "INPUT") return element["value"].as<std::string>();
    return element["textContent"].as<std::string>();
  }
  // The range input's range and value; the key steps are the element's data-line-size and
  // data-page-size, which its key handling follows (the browser has no page step).
  Slider TrackBar(const TControl& bar) override {
    val input = ElementOf(bar);
    return {std::stoi(input["min"].as<std::string>()), std::stoi(input["max"].as<std::string>()),
            input["valueAsNumber"].as<int>(),
            std::stoi(input["dataset"]["lineSize"].as<std::string>()),
            std::stoi(input["dataset"]["pageSize"].as<std::string>())};
  }
  bool Visible(const TControl& control) override {
    val element = Document().call<val>("getElementById", control.Name);
    if (element.isNull() || !element["isConnected"].as<bool>()) return false;
    return element.call<bool>("checkVisibility") &&
           element.call<val>("getClientRects")["length"].as<int>() > 0;
  }
  bool Enabled(const TControl& control) override {
    return !ElementOf(control).call<bool>("matches", std::string(":disabled"));
  }
  TColor FormColor(const TForm& form) override {
    return ParseColor(Style(Client(form))["backgroundColor"].as<std::string>());
  }
  TColor FormTextColor(const TForm& form) override {
    return ParseColor(Style(Client(form))["color"].as<std::string>());
  }
  // The first family of the element's font, if the page has that face loaded (the browser
  // draws the text in it); otherwise says it is missing.
  String FontName(const TControl& control) override {
    std::string family = Style(ElementOf(control))["fontFamily"].as<std::string>();
    family = family.substr(0, family.find(','));
    if (!family.empty() && family.front() == '"') family = family.substr(1, family.size() - 2);
    val faces = val::global("Array").call<val>("from", Document()["fonts"]);
    for (int i = 0; i < faces["length"].as<int>(); ++i) {
      if (faces[i]["family"].as<std::string>() == family &&
          faces[i]["status"].as<std::string>() == "loaded")
        return family;
    }
    return family + " (not loaded)";
  }
  int FontPixelHeight(const TControl& control) override {
    return Round(val::global("parseFloat")(Style(ElementOf(control))["fontSize"]));
  }
  const TControl* Focused(const TForm& form) override {
    val active = Document()["activeElement"];
    if (active.isNull() || !ElementOf(form).call<bool>("contains", active)) return nullptr;
    return ControlById(form, active["id"].as<std::string>());
  }
  // The control the browser takes the label to be for.
  const TControl* NamedBy(const TControl& label) override {
    val named = ElementOf(label)["control"];
    if (named.isNull() || named.isUndefined() || !label.Parent()) return nullptr;
    return ControlById(*label.Parent(), named["id"].as<std::string>());
  }
  std::vector<TColor> ScreenPixels(const TControl& box) override {
    std::vector<TColor> pixels(static_cast<std::size_t>(box.Width()) * box.Height());
    const std::string request = R"({"op":"screenPixels","id":)" + Quoted(box.Name) +
                                ",\"width\":" + std::to_string(box.Width()) +
                                ",\"height\":" + std::to_string(box.Height()) + "}";
    static_assert(sizeof(TColor) == sizeof(std::uint32_t));
    DriverScreenPixels(request.c_str(), reinterpret_cast<std::uint32_t*>(pixels.data()),
                       static_cast<int>(pixels.size()));
    return pixels;
  }

  void PressKey(const TForm&, Key key) override {
    Drive(R"({"op":"key","key":")" + std::string(KeyName(key)) + "\"}");
  }
  void Click(const TControl& control) override {
    Drive(R"({"op":"click","id":)" + Quoted(control.Name) + "}");
  }
  void Type(const TControl& edit, const String& text) override {
    Drive(R"({"op":"type","id":)" + Quoted(edit.Name) + ",\"text\":" + Quoted(text) + "}");
  }
  void Paste(const TControl& edit, const String& clipboard) override {
    Drive(R"({"op":"paste","id":)" + Quoted(edit.Name) + ",\"text\":" + Quoted(clipboard) + "}");
  }
  void Drag(const TControl& bar, int position) override {
    Drive(R"({"op":"drag","id":)" + Quoted(bar.Name) + ",\"position\":" + std::to_string(position) +
          "}");
  }
  void CoverAndUncover(const TForm& form) override {
    Drive(R"({"op":"cover","id":)" + Quoted(form.Name) + "}");
  }

  // Hints are the browser's own tooltips: an element's title, which the browser shows while
  // the pointer rests on the element or on one inside it. Headless Chromium draws no
  // tooltip, so what it shows is read from the title the browser would show for the element
  // the pointer rests on (the innermost one it takes to be under the pointer, :hover); a key,
  // a click or a drag puts it away, as the browser's tooltip goes. The position tip is an
  // element of the page's own.
  String ToolTip(const TControl& control) override {
    val title = ElementOf(control).call<val>("getAttribute", std::string("title"));
    return title.isNull() ? String() : title.as<std::string>();
  }
  void RestPointerOn(const TControl& control) override {
    Drive(R"({"op":"rest","id":)" + Quoted(control.Name) + "}");
    resting_ = true;
  }
  String ShownTip() override {
    val tips = val::global("Array").call<val>(
        "from", Document().call<val>("querySelectorAll", std::string(".vcl-trackbar-tip")));
    for (int i = 0; i < tips["length"].as<int>(); ++i) {
      if (tips[i].call<bool>("checkVisibility")) return tips[i]["textContent"].as<std::string>();
    }
    if (!resting_) return "";
    val hovered = Document().call<val>("querySelectorAll", std::string(":hover"));
    const int count = hovered["length"].as<int>();
    for (val at = count > 0 ? hovered[count - 1] : val::null(); !at.isNull();
         at = at["parentElement"]) {
      val title = at.call<val>("getAttribute", std::string("title"));
      if (!title.isNull()) return title.as<std::string>();
    }
    return "";
  }
  bool TipGoes(int ms) override {
    for (int waited = 0;; waited += 50) {
      if (ShownTip().empty()) return true;
      if (waited >= ms) return false;
      Sleep(50);
    }
  }
  void DragHolding(const TControl& bar, int position, std::function<void()> whileHeld) override {
    Drive(R"({"op":"dragHold","id":)" + Quoted(bar.Name) +
          ",\"position\":" + std::to_string(position) + "}");
    whileHeld();
    Drive(R"({"op":"release"})");
  }

  void OnNextErrorBox(std::function<void(const ShownBox&)> look) override {
    look_ = std::move(look);
  }
  void Post(std::function<void()> action) override {
    posted_[++lastPosted_] = std::move(action);
    PostToLoop(lastPosted_);
  }

  static void RunPosted(int id) {
    if (!current) return;
    const auto found = current->posted_.find(id);
    if (found == current->posted_.end()) return;
    const std::function<void()> action = std::move(found->second);
    current->posted_.erase(found);
    current->inPosted_ = true;
    action();
    current->inPosted_ = false;
  }

  // Right after a modal dialog has opened: the armed look runs while the box is up; its OK is
  // pressed by the user (the driver) as soon as the test's stack runs again.
  static void BoxShown(val dialog) {
    if (!current || !current->look_) return;
    const auto look = std::move(current->look_);
    current->look_ = nullptr;
    look(current->Read(dialog));
    current->okDue_ = true;
  }

 private:
  void Drive(const std::string& request) {
    resting_ = false;  // any other input puts a hint's tooltip away
    if (inPosted_) {
      DriverStart(request.c_str());
      return;
    }
    DriverDo(request.c_str());
    PressOkIfDue();
  }

  void PressOkIfDue() {
    if (!okDue_ || inPosted_) return;
    okDue_ = false;
    DriverDo(R"({"op":"pressOk"})");
  }

  static val Client(const TControl& form) {
    return ElementOf(form).call<val>("querySelector", std::string(".vcl-client"));
  }

  ShownBox Read(const val& dialog) {
    ShownBox box;
    const auto text = [&](const char* selector) {
      val part = dialog.call<val>("querySelector", std::string(selector));
      return part.isNull() ? std::string() : part["textContent"].as<std::string>();
    };
    // The box's accessible name and description are its caption and message.
    box.Caption = text(".vcl-error-caption");
    if (Document()
            .call<val>("getElementById",
                       dialog.call<std::string>("getAttribute",
                                                std::string("aria-labelledby")))["textContent"]
            .as<std::string>() != box.Caption)
      box.Caption += " (not its accessible name)";
    box.Text = text(".vcl-error-message");
    val icon = dialog.call<val>("querySelector", std::string("[role=img] svg"));
    box.ErrorIcon =
        !icon.isNull() &&
        dialog.call<val>("querySelector", std::string("[role=img]"))
                .call<std::string>("getAttribute", std::string("aria-label")) == "Error" &&
        icon.call<val>("getBoundingClientRect")["width"].as<double>() >= 16;
    val buttons = val::global("Array").call<val>(
        "from", dialog.call<val>("querySelectorAll", std::string("button")));
    for (int i = 0; i < buttons["length"].as<int>(); ++i) {
      box.Buttons.push_back(buttons[i]["textContent"].as<std::string>());
    }
    box.FormTakesInput = FormTakesInput();

    const double width = val::global("innerWidth").as<double>();
    const double height = val::global("innerHeight").as<double>();
    const auto inside = [](const val& r, double left, double top, double right, double bottom) {
      return r["left"].as<double>() >= left && r["top"].as<double>() >= top &&
             r["right"].as<double>() <= right && r["bottom"].as<double>() <= bottom &&
             r["width"].as<double>() > 0 && r["height"].as<double>() > 0;
    };
    val outer = dialog.call<val>("getBoundingClientRect");
    box.FitsWorkArea = inside(outer, 0, 0, width, height);
    val ok = dialog.call<val>("querySelector", std::string("button"));
    if (!ok.isNull()) {
      val r = ok.call<val>("getBoundingClientRect");
      // Inside the box, on the screen, and what a click at its centre reaches.
      const double x = (r["left"].as<double>() + r["right"].as<double>()) / 2;
      const double y = (r["top"].as<double>() + r["bottom"].as<double>()) / 2;
      box.OkReachable = inside(r, outer["left"].as<double>(), outer["top"].as<double>(),
                               outer["right"].as<double>(), outer["bottom"].as<double>()) &&
                        inside(r, 0, 0, width, height) &&
                        Document().call<val>("elementFromPoint", x, y) == ok;
    }
    return box;
  }

  // Whether a click on any of the main form's controls would reach it now.
  static bool FormTakesInput() {
    const TForm* form = Application->MainForm;
    if (!form) return false;
    for (int i = 0; i < form->ControlCount(); ++i) {
      val element = Document().call<val>("getElementById", form->Controls(i)->Name);
      if (element.isNull()) continue;
      val r = element.call<val>("getBoundingClientRect");
      val hit = Document().call<val>("elementFromPoint",
                                     (r["left"].as<double>() + r["right"].as<double>()) / 2,
                                     (r["top"].as<double>() + r["bottom"].as<double>()) / 2);
      if (!hit.isNull() && element.call<bool>("contains", hit)) return true;
    }
    return false;
  }

  std::function<void(const ShownBox&)> look_;
  bool okDue_ = false;
  bool resting_ = false;  // the pointer rests where it was last put (RestPointerOn)
  bool inPosted_ = false;
  std::map<int, std::function<void()>> posted_;
  int lastPosted_ = 0;
};

}  // namespace

std::unique_ptr<WidgetSetAdapter> MakeAdapter() { return std::make_unique<WebAdapter>(); }

EMSCRIPTEN_BINDINGS(web_conformance) {
  emscripten::function("ConformanceRunPosted", &WebAdapter::RunPosted);
  emscripten::function("ConformanceBoxShown", &WebAdapter::BoxShown);
}

}  // namespace conformance

// The tests' main: a main that has waited (Asyncify) returns to nobody, so the status goes to
// the page (Module.onExit) explicitly.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  emscripten_force_exit(status);
  return status;
}
