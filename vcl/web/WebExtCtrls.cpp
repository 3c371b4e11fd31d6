// The paint box as a canvas that shows the kept picture pixel for pixel: the canvas has the
// picture's size, is never smoothed, and on a screen of more than one device pixel per CSS
// pixel each picture pixel covers the same whole number of device pixels (as many as fit in
// one CSS pixel, at least one), starting on a whole device pixel. Where a CSS pixel is not
// a whole number of device pixels (a ratio of 1.25, 1.5 ...), the box the layout gives the
// canvas starts and ends between device pixels, and the browser would smooth its edges and
// stretch the picture by a row or a column: the canvas is drawn through a transform instead,
// shrunk to whole device pixels and moved by less than one onto a whole one. To assistive
// technology it is an image named and described by the control.
#include "WebExtCtrls.h"

#include <emscripten.h>

#include <cstdint>
#include <memory>

#include "WebControls.h"
#include "vcl/ExtCtrls.h"

namespace {

// clang-format off
// Puts the picture (R, G, B, A bytes in the module's memory, copied out) on the canvas, and
// where asked to, or where the ratio is not the one last fitted to, fits the canvas to whole
// device pixels (reading its place: a layout, in a frame's callbacks, where the page is laid
// out anyway, but not on every click).
EM_JS(void, WebPutPicture, (int canvas, const void* bytes, int width, int height, int refit), {
  var e = Module["vclPage"].get(canvas);
  if (e.width !== width) e.width = width;
  if (e.height !== height) e.height = height;
  if (width && height) {
    var data = new Uint8ClampedArray(HEAPU8.subarray(bytes, bytes + width * height * 4));
    e.getContext("2d").putImageData(new ImageData(data, width, height), 0, 0);
  }
  var ratio = window.devicePixelRatio || 1, scale = Math.max(1, Math.floor(ratio)) / ratio;
  if (!refit && e.vclRatio === ratio) return;
  e.vclRatio = ratio;
  var shift = e.vclShift || [0, 0], box = e.getBoundingClientRect();
  // The place without the last shift, in device pixels, rid of the error of the page's
  // single-precision rectangles (which at a place halfway between two device pixels would
  // round it the other way on every second fit).
  var x = Math.round((box.left - shift[0]) * ratio * 1000) / 1000;
  var y = Math.round((box.top - shift[1]) * ratio * 1000) / 1000;
  var wanted = [(Math.round(x) - x) / ratio, (Math.round(y) - y) / ratio];
  if (Math.abs(wanted[0] - shift[0]) < 1e-4 && Math.abs(wanted[1] - shift[1]) < 1e-4 &&
      (e.vclScale || 1) === scale) return;
  e.vclShift = wanted;
  e.vclScale = scale;
  e.style.transformOrigin = "0 0";
  e.style.transform = scale === 1 && !wanted[0] && !wanted[1] ? "" :
    "translate(" + wanted[0] + "px, " + wanted[1] + "px) scale(" + scale + ")";
});
// A "resolution" event for the peer whenever the device pixels per CSS pixel change (a zoom,
// a move to another screen), which need not resize the window.
EM_JS(void, WebWatchResolution, (int id), {
  var watch = function() {
    var query = matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
    query.addEventListener("change", function() {
      watch();
      Module["vclPage"].deliver(id, {type: "resolution"});
    }, {once: true});
  };
  watch();
});
// clang-format on

class PaintBoxPeer : public TWebPeer {
 public:
  explicit PaintBoxPeer(TPaintBox& box)
      : TWebPeer(box,
                 CreateElement("canvas", ElementId(box), "vcl-paintbox", ParentContainer(box))),
        box_(box) {
    SetAttribute(Element(), "role", "img");
    ListenToWindow("resize");
    WebWatchResolution(PeerId());  // a zoom or a move to another screen
    ListenToFonts("loadingdone");  // a web font in: the text above may have moved the canvas
    Changed();
  }

  void Changed() override {
    ApplyBounds();
    RequestFrame();
  }
  void Invalidate() override { RequestFrame(); }

  // A resize, a web font in, a new resolution: the canvas may have moved.
  void HandleEvent(const std::string& type, JsObject) override {
    if (type == "frame") {
      Paint();
    } else {
      refit_ = true;
      Changed();
    }
  }

 private:
  // Copies the whole picture onto the canvas, converting the stored 0xFFRRGGBB words to the
  // canvas's R, G, B, A bytes (one little-endian word each).
  void Paint() {
    const TPixelSurface& s = box_.Surface();
    const std::size_t count = static_cast<std::size_t>(s.Width()) * s.Height();
    if (count > capacity_) {
      rgba_.reset(new std::uint32_t[count]);  // (left unset: every word is written below)
      capacity_ = count;
    }
    const std::uint32_t* pixel = s.Bits();
    std::uint32_t* out = rgba_.get();
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t p = pixel[i];
      out[i] = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
    }
    WebPutPicture(Element(), out, s.Width(), s.Height(), refit_);
    refit_ = false;
  }

  TPaintBox& box_;
  std::unique_ptr<std::uint32_t[]> rgba_;
  std::size_t capacity_ = 0;
  bool refit_ = true;
};

}  // namespace

std::unique_ptr<TControlPeer> MakeWebPaintBoxPeer(TPaintBox& box) {
  return std::make_unique<PaintBoxPeer>(box);
}
