// A fresh program for each test: the model and the random source as at launch, a new
// application object, and Form1 read from its description and shown with the headless
// widgetset.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/ProbationModel.h"
#include "ui/GridView.h"
#include "ui/Unit1.h"
#include "vcl/headless/HeadlessWidgetSet.h"

struct ProgramFixture : ::testing::Test {
  TApplication application;
  void SetUp() override {
    ProbationModel = TProbationModel{};
    RandomSource = StartRandomSource();
    Application->CreateForm(Form1);
    Form1->Show();
  }
  void TearDown() override {
    delete Form1;
    Form1 = nullptr;
  }

  // A click as the toolkit delivers it: an exception goes to the error box.
  static void Click(TButton* button) {
    SafeCall(button, [button] { button->Click(); });
  }

  // The board a model paints onto a fresh paint box surface.
  static TPixelSurface Painted(const TProbationModel& model) {
    TPixelSurface surface(Form1->PaintBox1->Width(), Form1->PaintBox1->Height(), clBtnFace);
    TCanvas canvas(surface);
    DrawGrid(model, canvas);
    return surface;
  }
};

// Two pictures are the same size and equal pixel for pixel; names the first difference.
inline ::testing::AssertionResult SamePicture(const TPixelSurface& actual,
                                              const TPixelSurface& expected) {
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
    return ::testing::AssertionFailure()
           << "size " << actual.Width() << "x" << actual.Height() << ", expected "
           << expected.Width() << "x" << expected.Height();
  }
  for (int y = 0; y < actual.Height(); ++y) {
    for (int x = 0; x < actual.Width(); ++x) {
      if (actual.Pixel(x, y) != expected.Pixel(x, y)) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is 0x" << std::hex << actual.Pixel(x, y)
               << ", expected 0x" << expected.Pixel(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}
