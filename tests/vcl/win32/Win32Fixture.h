// The test form shown by the Win32 widgetset in real windows (under Wine, in an X server)
// (TestFormFixture), and its window.
#pragma once
#include <gtest/gtest.h>

#include "vcl/TestFormFixture.h"
#include "vcl/win32/Win32Controls.h"
#include "vcl/win32/Win32WidgetSet.h"

struct Win32Fixture : TestFormFixture<> {
  void SetUp() override {
    TestFormFixture::SetUp();
    window = ::WindowOf(form);
    ASSERT_NE(window, nullptr);
  }

  HWND WindowOf(const TControl* control) {
    HWND w = ::WindowOf(control);
    EXPECT_NE(w, nullptr) << control->Name;
    return w;
  }

  HWND window = nullptr;
};
