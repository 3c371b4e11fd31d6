// The form under test, read and shown with a fresh application (and so a fresh toolkit
// connection) for each test: the one fixture of the widgetsets' tests, the conformance suite
// and each toolkit's own, which add only what their toolkit needs.
#pragma once
#include <gtest/gtest.h>

#include "TestForm.h"

template <class F = TTestForm>
struct TestFormFixture : ::testing::Test {
  TApplication application;
  F* form = nullptr;

  void SetUp() override {
    TTestForm::text = kTestDescription;
    Application->Initialize();
    Application->CreateForm(form);
    form->Show();
  }
  void TearDown() override { delete form; }
};
