// The track bar as a range input with a tick list, stepping by the platform's keys
// (TTrackBar::PositionAfterKey; the range input itself steps by 1 only). With PositionToolTip, a
// small tip beside the bar shows the position while the user moves it: while the thumb is held,
// gone when it is let go, and for a moment after each key.
#include "WebComCtrls.h"

#include <emscripten.h>

#include <optional>
#include <string>
#include <tuple>

#include "WebControls.h"
#include "vcl/ComCtrls.h"

namespace {

// How long the tip stays after a key moved the bar (as long as on the desktop).
constexpr int kKeyTipTime = 1500;

// clang-format off
// The range, the position (set only where it differs, after the range, which clamps it),
// Tab's stop, the steps of the keys the peer handles (the range input itself steps by 1
// only) and the orientation.
EM_JS(void, WebSetRange, (int input, int min, int max, int position, int tabIndex,
                          int lineSize, int pageSize, int vertical), {
  var e = Module["vclPage"].get(input);
  e.min = min;
  e.max = max;
  if (e.valueAsNumber !== position) e.value = position;
  e.tabIndex = tabIndex;
  e.dataset.lineSize = lineSize;
  e.dataset.pageSize = pageSize;
  e.style.writingMode = vertical ? "vertical-lr" : "horizontal-tb";
});

// The tick list's options, from a list of values separated by spaces.
EM_JS(void, WebSetTicks, (int list, const char* values), {
  var e = Module["vclPage"].get(list), text = UTF8ToString(values);
  e.textContent = "";
  if (!text) return;
  text.split(" ").forEach(function(value) {
    var option = document.createElement("option");
    option.value = value;
    e.append(option);
  });
});

// The position's tip: its text, at a place beside the bar, shifted by its own size.
EM_JS(void, WebShowTip, (int tip, double left, double top, const char* shift, int position), {
  var e = Module["vclPage"].get(tip);
  e.style.left = left + "px";
  e.style.top = top + "px";
  e.style.transform = "translate(" + UTF8ToString(shift) + ")";
  e.textContent = String(position);
  e.hidden = false;
});

// Hides the tip after ms milliseconds unless it is shown again before (a pending hide is
// dropped by ms < 0, when a held thumb shows it).
EM_JS(void, WebHideTipLater, (int tipObject, int ms), {
  var tip = Module["vclPage"].get(tipObject);
  clearTimeout(tip.vclHideTimer);
  if (ms >= 0) tip.vclHideTimer = setTimeout(function() { tip.hidden = true; }, ms);
});
// clang-format on

class TrackBarPeer : public TWebPeer {
 public:
  explicit TrackBarPeer(TTrackBar& bar)
      : TWebPeer(bar, CreateElement("input", ElementId(bar), "vcl-trackbar")), bar_(bar) {
    // (Made a range input before it joins the page, as it then is from the start.)
    const JsObject input = Element();
    SetProperty(input, "type", "range");
    SetProperty(input, "step", 1);
    const JsObject parent = ParentContainer(bar);
    AppendElement(parent, input);
    ticks_ = CreateElement("datalist", ElementId(bar) + "-ticks", "", parent);
    SetAttribute(input, "list", ElementId(bar) + "-ticks");
    tip_ = CreateElement("div", "", "vcl-trackbar-tip", parent);
    SetProperty(tip_, "hidden", 1);
    SetAttribute(tip_, "aria-hidden", "true");
    Listen("input");
    Listen("keydown");
    for (const char* end : {"change", "pointerup", "pointercancel", "blur"}) Listen(end);
    Changed();
  }
  ~TrackBarPeer() override {
    RemoveElement(ticks_);
    RemoveElement(tip_);
  }

  void Changed() override {
    ApplyBounds();
    WebSetRange(Element(), bar_.Min(), bar_.Max(), bar_.Position(), bar_.TabStop() ? 0 : -1,
                bar_.LineSize(), bar_.PageSize(), bar_.Orientation() == trVertical);
    SetTicks();
  }

  void HandleEvent(const std::string& type, JsObject event) override {
    if (type == "input") {
      bar_.PositionFromPeer(static_cast<int>(NumberProperty(Element(), "valueAsNumber")));
      if (ShowTip()) WebHideTipLater(tip_, -1);  // shown while the thumb is held
      return;
    }
    if (type != "keydown") {  // the move has ended
      SetProperty(tip_, "hidden", 1);
      return;
    }
    const std::optional<TKey> key = KeyOf(event);
    const std::optional<int> moved = key ? bar_.PositionAfterKey(*key) : std::nullopt;
    if (!moved) return;
    CallMethod(event, "preventDefault");
    if (*moved == bar_.Position()) return;  // at the end already: no change to report
    bar_.PositionFromPeer(*moved);
    SetProperty(Element(), "value", bar_.Position());
    if (ShowTip()) WebHideTipLater(tip_, kKeyTipTime);
  }

 private:
  // A tick every Frequency units from Min, and one at Max; none where Frequency is not
  // positive. Rebuilt only when the range or the spacing changes.
  void SetTicks() {
    const std::tuple<int, int, int> ticks{bar_.Min(), bar_.Max(), bar_.Frequency()};
    if (ticks == applied_) return;
    applied_ = ticks;
    std::string values;
    const auto add = [&values](long long at) {
      values += (values.empty() ? "" : " ") + std::to_string(at);
    };
    if (bar_.Frequency() > 0) {
      for (long long at = bar_.Min(); at <= bar_.Max(); at += bar_.Frequency()) add(at);
      if ((static_cast<long long>(bar_.Max()) - bar_.Min()) % bar_.Frequency() != 0)
        add(bar_.Max());
    }
    WebSetTicks(ticks_, values.c_str());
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
    WebShowTip(tip_, place.left, place.top, place.shift, bar_.Position());
    return true;
  }

  TTrackBar& bar_;
  JsObject ticks_ = 0;
  JsObject tip_ = 0;
  std::tuple<int, int, int> applied_{0, 0, -1};
};

}  // namespace

std::unique_ptr<TControlPeer> MakeWebTrackBarPeer(TTrackBar& bar) {
  return std::make_unique<TrackBarPeer>(bar);
}
