// The test form shown by the Win32 widgetset in real windows (under Wine, in an X server),
// with a fresh application for each test.
#pragma once
#include <gtest/gtest.h>

#include "vcl/TestForm.h"
#include "vcl/win32/Win32Controls.h"
#include "vcl/win32/Win32WidgetSet.h"

struct Win32Fixture : ::testing::Test {
  void SetUp() override {
    TTestForm::text = kTestDescription;
    Application->Initialize();
    Application->CreateForm(form);
    form->Show();
    window = ::WindowOf(form);
    ASSERT_NE(window, nullptr);
  }

  HWND WindowOf(const TControl* control) {
    HWND w = ::WindowOf(control);
    EXPECT_NE(w, nullptr) << control->Name;
    return w;
  }

  TApplication application;
  TTestForm* form = nullptr;
  HWND window = nullptr;
};
