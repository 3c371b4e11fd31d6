// The paint box's kept shapes: drawn afresh over the parent's colour they give the very
// picture the box keeps, hidden ones are let go, and a picture of too many gives them up.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "TestForm.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/headless/HeadlessWidgetSet.h"

namespace {

struct PaintBoxShapes : ::testing::Test {
  TApplication application;
  TTestForm* form = nullptr;
  void SetUp() override {
    TTestForm::text = kTestDescription;
    NewForm();
  }
  // A form whose box keeps its shapes, as the browser's peer asks.
  void NewForm() {
    Application->CreateForm(form);
    form->Box->KeepShapes();
  }
  void TearDown() override { delete form; }
  TCanvas& canvas() { return *form->Box->Canvas; }
};

// The box's shapes drawn on a fresh surface of the box's size and its parent's colour.
TPixelSurface Redrawn(const TPaintBox& box) {
  const TPixelSurface& kept = box.Surface();
  TPixelSurface fresh(kept.Width(), kept.Height(), clBtnFace);
  TCanvas canvas(fresh);
  for (const TCanvasShape& s : box.Shapes()) {
    *canvas.Pen = s.Pen;
    *canvas.Brush = s.Brush;
    if (s.Kind == TCanvasShape::Rectangle)
      canvas.Rectangle(s.X1, s.Y1, s.X2, s.Y2);
    else
      canvas.Ellipse(s.X1, s.Y1, s.X2, s.Y2);
  }
  return fresh;
}

void ExpectSamePixels(const TPixelSurface& a, const TPixelSurface& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << "at " << x << ", " << y;
    }
  }
}

struct Drawing {
  const char* name;
  std::function<void(TCanvas&)> draw;
  std::size_t shapesKept;
};

TEST_F(PaintBoxShapes, TheKeptShapesDrawTheKeptPicture) {
  const Drawing drawings[] = {
      {"nothing", [](TCanvas&) {}, 0},
      {"a cell of the board, redrawn",
       [](TCanvas& c) {
         c.Brush->Color = clRed;
         c.Rectangle(0, 0, 12, 12);
         c.Brush->Color = clWhite;
         c.Ellipse(2, 2, 10, 10);
         c.Brush->Color = RGB(55, 0, 0);
         c.Rectangle(0, 0, 12, 12);  // covers both
         c.Brush->Color = clBlack;
         c.Ellipse(1, 1, 11, 11);
       },
       2},
      {"overlapping, corners given either way round, partly off the box",
       [](TCanvas& c) {
         c.Brush->Color = RGB(10, 200, 30);
         c.Rectangle(20, 15, 5, 2);
         c.Ellipse(25, -4, 40, 12);
         c.Brush->Color = RGB(1, 2, 3);
         c.Rectangle(3, 3, 9, 9);
       },
       3},
      {"a clear brush and a clear pen hide nothing",
       [](TCanvas& c) {
         c.Brush->Color = clRed;
         c.Ellipse(4, 4, 8, 8);
         c.Brush->Style = bsClear;
         c.Rectangle(0, 0, 30, 20);
         c.Brush->Style = bsSolid;
         c.Pen->Style = psClear;
         c.Brush->Color = RGB(0, 0, 255);
         c.Ellipse(1, 1, 5, 5);
         c.Rectangle(2, 2, 30, 20);  // no outline: still hides what lies inside
       },
       3},
  };
  for (const Drawing& d : drawings) {
    SCOPED_TRACE(d.name);
    delete form;
    form = nullptr;
    NewForm();
    d.draw(canvas());
    EXPECT_TRUE(form->Box->ShapesComplete());
    EXPECT_EQ(form->Box->Shapes().size(), d.shapesKept);
    ExpectSamePixels(Redrawn(*form->Box), form->Box->Surface());
  }
}

// Drawn afresh at the picture's own size, the shapes give the kept picture; at twice the
// size, rectangles give the picture with each pixel doubled; larger, every colour of the
// picture and no other.
TEST_F(PaintBoxShapes, DrawnAfreshAtAScaleTheyGiveThePictureWithoutNewColours) {
  TCanvas& c = canvas();
  c.Brush->Color = RGB(200, 0, 0);
  c.Rectangle(0, 0, 10, 10);
  c.Brush->Color = RGB(55, 0, 0);
  c.Rectangle(10, 0, 20, 10);
  c.Pen->Style = psClear;
  c.Brush->Color = RGB(0, 90, 0);
  c.Rectangle(20, 10, 30, 20);
  c.Pen->Style = psSolid;
  const TPaintBox& box = *form->Box;
  const TPixelSurface& kept = box.Surface();

  TPixelSurface same(30, 20, clRed);
  DrawShapesScaled(box.Shapes(), 30, 20, clBtnFace, same);
  ExpectSamePixels(same, kept);

  TPixelSurface doubled(60, 40, clRed);
  DrawShapesScaled(box.Shapes(), 30, 20, clBtnFace, doubled);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) {
      ASSERT_EQ(doubled.Pixel(x, y), kept.Pixel(x / 2, y / 2)) << x << ", " << y;
    }
  }

  c.Brush->Color = clWhite;
  c.Ellipse(1, 1, 9, 9);
  c.Brush->Color = clBlack;
  c.Ellipse(11, 1, 19, 9);
  for (const auto& [width, height] : {std::pair{45, 30}, {52, 35}, {71, 47}, {30, 20}}) {
    TPixelSurface scaled(width, height, clRed);
    DrawShapesScaled(box.Shapes(), 30, 20, clBtnFace, scaled);
    std::set<TColor> colours, used;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 30; ++x) used.insert(kept.Pixel(x, y));
    }
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) colours.insert(scaled.Pixel(x, y));
    }
    EXPECT_EQ(colours, used) << width << " x " << height;
  }
}

TEST_F(PaintBoxShapes, APictureOfTooManyShapesGivesThemUpUntilTheBoxIsResized) {
  for (std::size_t i = 0; i <= TPaintBox::MaxShapes; ++i) {
    canvas().Brush->Color = RGB(static_cast<std::uint8_t>(i), 0, 0);
    canvas().Ellipse(static_cast<int>(i % 20), 0, 30, 20);
  }
  EXPECT_FALSE(form->Box->ShapesComplete());
  EXPECT_TRUE(form->Box->Shapes().empty());
  canvas().Rectangle(0, 0, 30, 20);  // even one that covers all: the count was lost
  EXPECT_FALSE(form->Box->ShapesComplete());

  form->Box->Width = 31;  // a fresh picture
  EXPECT_TRUE(form->Box->ShapesComplete());
  canvas().Rectangle(0, 0, 4, 4);
  EXPECT_EQ(form->Box->Shapes().size(), 1u);
}

}  // namespace
