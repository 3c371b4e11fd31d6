// The track bar as a range input with a tick list, stepping by the platform's keys: Left
// and Up towards Min and Right and Down towards Max by LineSize, Page Up and Page Down by
// PageSize the same ways, Home and End to the ends.
#include "WebComCtrls.h"

#include <algorithm>
#include <tuple>

#include "WebControls.h"
#include "vcl/ComCtrls.h"

using emscripten::val;

namespace {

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
    Listen("input");
    Listen("keydown");
    Changed();
  }
  ~TrackBarPeer() override { ticks_.call<void>("remove"); }

  void Changed() override {
    ApplyBounds();
    val input = Element();
    input.set("min", bar_.Min());
    input.set("max", bar_.Max());
    if (input["valueAsNumber"].as<int>() != bar_.Position()) input.set("value", bar_.Position());
    input.set("tabIndex", bar_.TabStop() ? 0 : -1);
    input["style"].set(
        "writingMode",
        std::string(bar_.Orientation() == trVertical ? "vertical-lr" : "horizontal-tb"));
    SetTicks();
  }

  void HandleEvent(const std::string& type, const val& event) override {
    if (type == "input") {
      bar_.PositionFromPeer(Element()["valueAsNumber"].as<int>());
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
    bar_.PositionFromPeer(
        static_cast<int>(std::clamp<long long>(position, bar_.Min(), bar_.Max())));
    Element().set("value", bar_.Position());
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

  void AddTick(long long at) {
    val option = CreateElement("option");
    option.set("value", static_cast<double>(at));
    ticks_.call<void>("append", option);
  }

  TTrackBar& bar_;
  val ticks_ = val::undefined();
  std::tuple<int, int, int> applied_{0, 0, -1};
};

}  // namespace

std::unique_ptr<TControlPeer> MakeWebTrackBarPeer(TTrackBar& bar) {
  return std::make_unique<TrackBarPeer>(bar);
}
