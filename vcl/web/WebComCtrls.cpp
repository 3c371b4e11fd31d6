// The track bar as a range input with a tick list, stepping by the platform's keys: Left
// and Up towards Min and Right and Down towards Max by LineSize, Page Up and Page Down by
// PageSize the same ways, Home and End to the ends. With PositionToolTip, a small tip
// beside the bar shows the position while the user moves it: while the thumb is held, gone
// when it is let go, and for a moment after each key.
#include "WebComCtrls.h"

#include <emscripten.h>

#include <algorithm>
#include <tuple>

#include "WebControls.h"
#include "vcl/ComCtrls.h"

using emscripten::val;

namespace {

// How long the tip stays after a key moved the bar (as long as on the desktop).
constexpr int kKeyTipTime = 1500;

// clang-format off
// Hides the tip after ms milliseconds unless it is shown again before (a pending hide is
// dropped by ms < 0, when a held thumb shows it).
EM_JS(void, WebHideTipLater, (emscripten::EM_VAL tipHandle, int ms), {
  var tip = Emval.toValue(tipHandle);
  clearTimeout(tip.vclHideTimer);
  if (ms >= 0) tip.vclHideTimer = setTimeout(function() { tip.hidden = true; }, ms);
});
// clang-format on

class TrackBarPeer : public TWebPeer {
 public:
  explicit TrackBarPeer(TTrackBar& bar) : TWebPeer(bar, CreateElement("input")), bar_(bar) {
    val input = Element();
    input.set("type", std::string("range"));
    input.set("id", ElementId(bar));
    input.set("className", std::string("vcl-trackbar"));
    input.set("step", 1);
    ticks_ = CreateElement("datalist");
    ticks_.set("id", ElementId(bar) + "-ticks");
    ParentContainer(bar).call<void>("append", input, ticks_);
    input.call<void>("setAttribute", std::string("list"), ElementId(bar) + "-ticks");
    tip_ = CreateElement("div");
    tip_.set("className", std::string("vcl-trackbar-tip"));
    tip_.set("hidden", true);
    tip_.call<void>("setAttribute", std::string("aria-hidden"), std::string("true"));
    ParentContainer(bar).call<void>("append", tip_);
    Listen("input");
    Listen("keydown");
    for (const char* end : {"change", "pointerup", "pointercancel", "blur"}) Listen(end);
    Changed();
  }
  ~TrackBarPeer() override {
    ticks_.call<void>("remove");
    tip_.call<void>("remove");
  }

  void Changed() override {
    ApplyBounds();
    val input = Element();
    input.set("min", bar_.Min());
    input.set("max", bar_.Max());
    if (input["valueAsNumber"].as<int>() != bar_.Position()) input.set("value", bar_.Position());
    input.set("tabIndex", bar_.TabStop() ? 0 : -1);
    // The steps of the keys handled below (the range input itself steps by 1 only).
    input["dataset"].set("lineSize", bar_.LineSize());
    input["dataset"].set("pageSize", bar_.PageSize());
    input["style"].set(
        "writingMode",
        std::string(bar_.Orientation() == trVertical ? "vertical-lr" : "horizontal-tb"));
    SetTicks();
  }

  void HandleEvent(const std::string& type, const val& event) override {
    if (type == "input") {
      bar_.PositionFromPeer(Element()["valueAsNumber"].as<int>());
      if (ShowTip()) WebHideTipLater(tip_.as_handle(), -1);  // shown while the thumb is held
      return;
    }
    if (type != "keydown") {  // the move has ended
      tip_.set("hidden", true);
      return;
    }
    const std::string key = event["key"].as<std::string>();
    long long position = bar_.Position();  // (LineSize and PageSize may be any int)
    if (key == "ArrowLeft" || key == "ArrowUp") {
      position -= bar_.LineSize();
    } else if (key == "ArrowRight" || key == "ArrowDown") {
      position += bar_.LineSize();
    } else if (key == "PageUp") {
      position -= bar_.PageSize();
    } else if (key == "PageDown") {
      position += bar_.PageSize();
    } else if (key == "Home") {
      position = bar_.Min();
    } else if (key == "End") {
      position = bar_.Max();
    } else {
      return;
    }
    event.call<void>("preventDefault");
    const auto moved = static_cast<int>(std::clamp<long long>(position, bar_.Min(), bar_.Max()));
    if (moved == bar_.Position()) return;  // at the end already: no change to report
    bar_.PositionFromPeer(moved);
    Element().set("value", bar_.Position());
    if (ShowTip()) WebHideTipLater(tip_.as_handle(), kKeyTipTime);
  }

 private:
  // A tick every Frequency units from Min, and one at Max; none where Frequency is not
  // positive. Rebuilt only when the range or the spacing changes.
  void SetTicks() {
    const std::tuple<int, int, int> ticks{bar_.Min(), bar_.Max(), bar_.Frequency()};
    if (ticks == applied_) return;
    applied_ = ticks;
    ticks_.set("textContent", std::string());
    if (bar_.Frequency() <= 0) return;
    for (long long at = bar_.Min(); at <= bar_.Max(); at += bar_.Frequency()) AddTick(at);
    if ((static_cast<long long>(bar_.Max()) - bar_.Min()) % bar_.Frequency() != 0)
      AddTick(bar_.Max());
  }

  // The tip at the side PositionToolTip names, level with the handle; false when the bar
  // shows none.
  bool ShowTip() {
    const TPositionToolTip side = bar_.PositionToolTip();
    if (side == ptNone || !bar_.Visible()) return false;
    const double range = static_cast<double>(bar_.Max()) - bar_.Min();
    const double along =
        range > 0 ? (static_cast<double>(bar_.Position()) - bar_.Min()) / range : 0.5;
    const bool vertical = bar_.Orientation() == trVertical;
    const double x = bar_.Left() + (vertical ? 0.5 : along) * bar_.Width();
    const double y = bar_.Top() + (vertical ? along : 0.5) * bar_.Height();
    struct Place {
      double left, top;
      const char* shift;
    };
    const Place place = side == ptTop      ? Place{x, double(bar_.Top()), "-50%, -100%"}
                        : side == ptBottom ? Place{x, double(bar_.Top()) + bar_.Height(), "-50%, 0"}
                        : side == ptLeft   ? Place{double(bar_.Left()), y, "-100%, -50%"}
                                         : Place{double(bar_.Left()) + bar_.Width(), y, "0, -50%"};
    val style = tip_["style"];
    style.set("left", std::to_string(place.left) + "px");
    style.set("top", std::to_string(place.top) + "px");
    style.set("transform", std::string("translate(") + place.shift + ")");
    tip_.set("textContent", std::to_string(bar_.Position()));
    tip_.set("hidden", false);
    return true;
  }

  void AddTick(long long at) {
    val option = CreateElement("option");
    option.set("value", static_cast<double>(at));
    ticks_.call<void>("append", option);
  }

  TTrackBar& bar_;
  val ticks_ = val::undefined();
  val tip_ = val::undefined();
  std::tuple<int, int, int> applied_{0, 0, -1};
};

}  // namespace

std::unique_ptr<TControlPeer> MakeWebTrackBarPeer(TTrackBar& bar) {
  return std::make_unique<TrackBarPeer>(bar);
}
