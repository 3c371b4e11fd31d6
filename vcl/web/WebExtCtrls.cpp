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

#include <cstdint>
#include <memory>
#include <vector>

#include "WebControls.h"
#include "vcl/ExtCtrls.h"

namespace {

// clang-format off
// Shows the picture on the canvas. Where asked to, or where the ratio is not the one last
// fitted to, it first reads the canvas's place and the scale the page gives the window (a
// transform of an ancestor): a layout, in a frame's callbacks, where the page is laid out
// anyway, but not on every click. With `device` device pixels per picture pixel (the page's
// scale times the screen's ratio):
//   - a whole number, or no scale from the page: the picture's pixels (R, G, B, A bytes in
//     the module's memory, copied out) on a canvas of the picture's size, each on as many
//     whole device pixels as fit (the canvas shrunk by its transform to whole ones);
//   - otherwise, where the shapes that make the picture are known (9 words each: kind,
//     corners, pen style and colour, brush style and colour), the picture drawn afresh from
//     them on a canvas of the device pixels the box covers, pen lines as wide as a picture
//     pixel there, every edge on a whole device pixel.
// Either way the canvas is moved by less than a device pixel onto a whole one.
EM_JS(void, WebPutPicture, (int canvas, const void* bytes, int width, int height,
                            const int* shapes, int shapeCount, int complete, int background,
                            int refit), {
  var e = Module["vclPage"].get(canvas);
  var ratio = window.devicePixelRatio || 1;
  var fit = refit || e.vclRatio !== ratio;
  if (fit) {
    var p = e.parentElement;
    e.vclZoom = p && p.offsetWidth ?
      Math.round(p.getBoundingClientRect().width / p.offsetWidth * 1e4) / 1e4 : 1;
  }
  var zoom = e.vclZoom || 1, device = zoom * ratio;
  var afresh = zoom !== 1 && Math.abs(device - Math.round(device)) > 1e-3 && !!complete;
  var w = afresh ? Math.round(width * device) : width;
  var h = afresh ? Math.round(height * device) : height;
  if (e.width !== w) e.width = w;
  if (e.height !== h) e.height = h;
  if (w && h && !afresh) {
    var data = new Uint8ClampedArray(HEAPU8.subarray(bytes, bytes + width * height * 4));
    e.getContext("2d").putImageData(new ImageData(data, width, height), 0, 0);
  } else if (w && h) {
    var c = e.getContext("2d"), kx = w / width, ky = h / height;
    var line = Math.max(1, Math.round(device));
    var css = function(color) {
      return "rgb(" + (color & 255) + "," + (color >> 8 & 255) + "," + (color >> 16 & 255) + ")";
    };
    var oval = function(l, t, r, b, inset) {
      var rx = (r - l) / 2 - inset, ry = (b - t) / 2 - inset;
      if (rx <= 0 || ry <= 0) return false;
      c.beginPath();
      c.ellipse((l + r) / 2, (t + b) / 2, rx, ry, 0, 0, 2 * Math.PI);
      return true;
    };
    c.fillStyle = css(background);
    c.fillRect(0, 0, w, h);
    for (var i = 0; i < shapeCount; ++i) {
      var o = (shapes >> 2) + 9 * i;
      var l = Math.round(Math.min(HEAP32[o + 1], HEAP32[o + 3]) * kx);
      var r = Math.round(Math.max(HEAP32[o + 1], HEAP32[o + 3]) * kx);
      var t = Math.round(Math.min(HEAP32[o + 2], HEAP32[o + 4]) * ky);
      var b = Math.round(Math.max(HEAP32[o + 2], HEAP32[o + 4]) * ky);
      var pen = HEAP32[o + 5] ? css(HEAP32[o + 6]) : null;
      var brush = HEAP32[o + 7] ? css(HEAP32[o + 8]) : null;
      if (r <= l || b <= t) continue;
      if (HEAP32[o] === 0) {
        if (pen && brush) {
          c.fillStyle = pen;
          c.fillRect(l, t, r - l, b - t);
          c.fillStyle = brush;
          c.fillRect(l + line, t + line, r - l - 2 * line, b - t - 2 * line);
        } else if (brush) {
          c.fillStyle = brush;
          c.fillRect(l, t, r - l, b - t);
        } else if (pen) {
          c.strokeStyle = pen;
          c.lineWidth = line;
          c.strokeRect(l + line / 2, t + line / 2, r - l - line, b - t - line);
        }
      } else {
        if (pen && oval(l, t, r, b, 0)) {
          c.fillStyle = pen;
          c.fill();
        }
        if (brush && oval(l, t, r, b, pen ? line : 0)) {
          c.fillStyle = brush;
          c.fill();
        }
        if (pen && !brush && oval(l, t, r, b, line)) {
          c.globalCompositeOperation = "destination-out";
          c.fill();
          c.globalCompositeOperation = "source-over";
        }
      }
    }
  }
  if (!fit) return;
  e.vclRatio = ratio;
  var scale = afresh ? w / (width * device) : Math.max(1, Math.floor(device)) / device;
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
    shapeWords_.clear();
    for (const TCanvasShape& shape : box_.Shapes()) {
      shapeWords_.insert(shapeWords_.end(),
                         {shape.Kind == TCanvasShape::Rectangle ? 0 : 1, shape.X1, shape.Y1,
                          shape.X2, shape.Y2, shape.Pen.Style == psSolid ? 1 : 0,
                          static_cast<int>(shape.Pen.Color), shape.Brush.Style == bsSolid ? 1 : 0,
                          static_cast<int>(shape.Brush.Color)});
    }
    WebPutPicture(Element(), out, s.Width(), s.Height(), shapeWords_.data(),
                  static_cast<int>(box_.Shapes().size()), box_.ShapesComplete(),
                  static_cast<int>(box_.BackgroundColor()), refit_);
    refit_ = false;
  }

  TPaintBox& box_;
  std::unique_ptr<std::uint32_t[]> rgba_;
  std::size_t capacity_ = 0;
  std::vector<int> shapeWords_;  // the box's shapes for the page, 9 words each
  bool refit_ = true;
};

}  // namespace

std::unique_ptr<TControlPeer> MakeWebPaintBoxPeer(TPaintBox& box) {
  return std::make_unique<PaintBoxPeer>(box);
}
