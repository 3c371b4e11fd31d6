// The paint box as a canvas that shows the kept picture pixel for pixel: the canvas has the
// picture's size, is never smoothed, and on a screen of more than one device pixel per CSS
// pixel each picture pixel covers the same whole number of device pixels. To assistive
// technology it is an image named and described by the control.
#include "WebExtCtrls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "WebControls.h"
#include "vcl/ExtCtrls.h"

using emscripten::val;

namespace {

class PaintBoxPeer : public TWebPeer {
 public:
  explicit PaintBoxPeer(TPaintBox& box) : TWebPeer(box, CreateElement("canvas")), box_(box) {
    val canvas = Element();
    canvas.set("id", ElementId(box));
    canvas.set("className", std::string("vcl-paintbox"));
    canvas.call<void>("setAttribute", std::string("role"), std::string("img"));
    ParentContainer(box).call<void>("append", canvas);
    Listen(val::global("window"), "resize");  // a zoom or a move to another screen
    Changed();
  }

  void Changed() override {
    ApplyBounds();
    const double ratio = val::global("window")["devicePixelRatio"].as<double>();
    // Whole device pixels per picture pixel, and never more than fit the designed box.
    const double scale = std::max(1.0, std::floor(ratio)) / ratio;
    Element()["style"].set("width", std::to_string(box_.Width() * scale) + "px");
    Element()["style"].set("height", std::to_string(box_.Height() * scale) + "px");
    RequestFrame();
  }
  void Invalidate() override { RequestFrame(); }

  void HandleEvent(const std::string& type, const val&) override {
    if (type == "resize") {
      Changed();
    } else {
      Paint();
    }
  }

 private:
  // Copies the whole picture onto the canvas, converting the stored 0xFFRRGGBB words to the
  // canvas's R, G, B, A bytes.
  void Paint() {
    const TPixelSurface& s = box_.Surface();
    val canvas = Element();
    if (canvas["width"].as<int>() != s.Width()) canvas.set("width", s.Width());
    if (canvas["height"].as<int>() != s.Height()) canvas.set("height", s.Height());
    if (s.Width() == 0 || s.Height() == 0) return;
    const std::size_t count = static_cast<std::size_t>(s.Width()) * s.Height();
    rgba_.resize(count * 4);
    const std::uint32_t* pixel = s.Bits();
    for (std::size_t i = 0; i < count; ++i) {
      rgba_[4 * i] = static_cast<std::uint8_t>(pixel[i] >> 16);
      rgba_[4 * i + 1] = static_cast<std::uint8_t>(pixel[i] >> 8);
      rgba_[4 * i + 2] = static_cast<std::uint8_t>(pixel[i]);
      rgba_[4 * i + 3] = 0xFF;
    }
    // The clamped array copies the bytes out of the module's memory.
    val bytes = val::global("Uint8ClampedArray")
                    .new_(val(emscripten::typed_memory_view(rgba_.size(), rgba_.data())));
    val image = val::global("ImageData").new_(bytes, s.Width(), s.Height());
    canvas.call<val>("getContext", std::string("2d")).call<void>("putImageData", image, 0, 0);
  }

  TPaintBox& box_;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace

std::unique_ptr<TControlPeer> MakeWebPaintBoxPeer(TPaintBox& box) {
  return std::make_unique<PaintBoxPeer>(box);
}
