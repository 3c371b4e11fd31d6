// The paint box as a canvas that shows the kept picture pixel for pixel: the canvas has the
// picture's size, is never smoothed, and on a screen of more than one device pixel per CSS
// pixel each picture pixel covers the same whole number of device pixels (as many as fit in
// one CSS pixel, at least one), starting on a whole device pixel. Where a CSS pixel is not
// a whole number of device pixels (a ratio of 1.25, 1.5 ...), the box the layout gives the
// canvas starts and ends between device pixels, and the browser would smooth its edges and
// stretch the picture by a row or a column: the canvas is drawn through a transform instead,
// shrunk to whole device pixels and moved by less than one onto a whole one. Where the page
// scales the window (a transform of an ancestor) to a size that is no whole number of device
// pixels per picture pixel, the picture is drawn afresh at that scale from the box's shapes.
// To assistive technology it is an image named and described by the control.
#include "WebExtCtrls.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include "WebControls.h"
#include "vcl/ExtCtrls.h"

namespace {

// clang-format off
// Device pixels per picture pixel where the page scales the window (a transform of an
// ancestor: the parent's drawn width over its laid-out width) by other than 1, else 0. Read
// where asked to, or where the ratio is not the one last read: a layout, in a frame's
// callbacks, where the page is laid out anyway, but not on every click.
EM_JS(double, WebPageScale, (int canvas, int refit), {
  var e = Module["vclPage"].get(canvas), ratio = window.devicePixelRatio || 1;
  if (refit || e.vclZoomRatio !== ratio) {
    var p = e.parentElement;
    e.vclZoom = p && p.offsetWidth ?
      Math.round(p.getBoundingClientRect().width / p.offsetWidth * 1e4) / 1e4 : 1;
    e.vclZoomRatio = ratio;
  }
  return e.vclZoom && e.vclZoom !== 1 ? e.vclZoom * ratio : 0;
});

// Puts the picture (R, G, B, A bytes in the module's memory, copied out) on the canvas: the
// box's own picture of width x height, or one drawn afresh at the scale of the page, of more
// pixels. Where asked to, or where the ratio is not the one last fitted to, fits the canvas
// to whole device pixels (reading its place, as above): each picture pixel of the box's own
// on as many whole device pixels as fit, one drawn afresh on one device pixel each.
EM_JS(void, WebPutPicture, (int canvas, const void* bytes, int shownWidth, int shownHeight,
                            int width, int height, int refit), {
  var e = Module["vclPage"].get(canvas);
  if (e.width !== shownWidth) e.width = shownWidth;
  if (e.height !== shownHeight) e.height = shownHeight;
  if (shownWidth && shownHeight) {
    var data = new Uint8ClampedArray(HEAPU8.subarray(bytes, bytes + shownWidth * shownHeight * 4));
    e.getContext("2d").putImageData(new ImageData(data, shownWidth, shownHeight), 0, 0);
  }
  var ratio = window.devicePixelRatio || 1;
  if (!refit && e.vclRatio === ratio) return;
  e.vclRatio = ratio;
  var zoom = e.vclZoom || 1, device = zoom * ratio;
  var scale = shownWidth !== width ? shownWidth / (width * device) :
    Math.max(1, Math.floor(device)) / device;
  var shift = e.vclShift || [0, 0], box = e.getBoundingClientRect();
  // The place without the last shift, in device pixels, rid of the error of the page's
  // single-precision rectangles (which at a place halfway between two device pixels would
  // round it the other way on every second fit).
  var x = Math.round((box.left - shift[0] * zoom) * ratio * 1000) / 1000;
  var y = Math.round((box.top - shift[1] * zoom) * ratio * 1000) / 1000;
  var wanted = [(Math.round(x) - x) / device, (Math.round(y) - y) / device];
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
    box_.KeepShapes();  // for drawing the board afresh at a scale that is not whole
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
  // canvas's R, G, B, A bytes (one little-endian word each). Where the page scales the
  // window to no whole number of device pixels per picture pixel, the picture is drawn
  // afresh from the box's shapes at that scale (where they are known).
  void Paint() {
    const TPixelSurface& s = box_.Surface();
    const TPixelSurface* shown = &s;
    const double device = WebPageScale(Element(), refit_);
    if (device > 0 && std::abs(device - std::round(device)) > 1e-3 && box_.ShapesComplete()) {
      const int width = static_cast<int>(std::lround(s.Width() * device));
      const int height = static_cast<int>(std::lround(s.Height() * device));
      if (!scaled_ || scaled_->Width() != width || scaled_->Height() != height) {
        scaled_.emplace(width, height, box_.BackgroundColor());
      }
      DrawShapesScaled(box_.Shapes(), s.Width(), s.Height(), box_.BackgroundColor(), *scaled_);
      shown = &*scaled_;
    }
    const std::size_t count = static_cast<std::size_t>(shown->Width()) * shown->Height();
    if (count > capacity_) {
      rgba_.reset(new std::uint32_t[count]);  // (left unset: every word is written below)
      capacity_ = count;
    }
    const std::uint32_t* pixel = shown->Bits();
    std::uint32_t* out = rgba_.get();
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t p = pixel[i];
      out[i] = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
    }
    WebPutPicture(Element(), out, shown->Width(), shown->Height(), s.Width(), s.Height(), refit_);
    refit_ = false;
  }

  TPaintBox& box_;
  std::unique_ptr<std::uint32_t[]> rgba_;
  std::size_t capacity_ = 0;
  std::optional<TPixelSurface> scaled_;  // the picture drawn afresh at the page's scale
  bool refit_ = true;
};

}  // namespace

std::unique_ptr<TControlPeer> MakeWebPaintBoxPeer(TPaintBox& box) {
  return std::make_unique<PaintBoxPeer>(box);
}
