// Which button a form's dialog keys press, decided by the class library for every widgetset.
#include <gtest/gtest.h>

#include "TestForm.h"

namespace {

// A control that holds others, as a panel would.
class TBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  String ClassName() const override { return "TBox"; }
};

struct DialogButton : ::testing::Test {
  TApplication application;
  TTestForm* form = nullptr;
  void SetUp() override {
    TTestForm::text = kTestDescription;
    Application->CreateForm(form);  // never shown: which button is the form's own rule
  }
  void TearDown() override { delete form; }

  TButton* AddButton(TWinControl& parent) {
    auto* button = new TButton(form);
    button->SetParent(&parent);
    return button;
  }
};

TEST_F(DialogButton, EnterNamesTheDefaultAndEscapeTheCancelButton) {
  EXPECT_EQ(form->DialogButton(TKey::Enter), nullptr) << "no button is Default";
  EXPECT_EQ(form->DialogButton(TKey::Escape), nullptr) << "no button is Cancel";
  TButton* other = AddButton(*form);
  form->Go->Default = true;
  other->Cancel = true;
  EXPECT_EQ(form->DialogButton(TKey::Enter), form->Go);
  EXPECT_EQ(form->DialogButton(TKey::KeypadEnter), form->Go);
  EXPECT_EQ(form->DialogButton(TKey::Escape), other);
  for (TKey key : {TKey::Space, TKey::Tab, TKey::Left, TKey::Home}) {
    EXPECT_EQ(form->DialogButton(key), nullptr) << static_cast<int>(key);
  }
  // One button may be both.
  form->Go->Cancel = true;
  EXPECT_EQ(form->DialogButton(TKey::Escape), form->Go) << "the first in creation order";
}

TEST_F(DialogButton, OnlyAShownEnabledButtonInsideShownEnabledControlsIsPressed) {
  auto* box = new TBox(form);
  box->SetParent(form);
  TButton* inner = AddButton(*box);
  inner->Default = true;
  EXPECT_EQ(form->DialogButton(TKey::Enter), inner) << "a button at any depth";
  box->Visible = false;
  EXPECT_EQ(form->DialogButton(TKey::Enter), nullptr) << "inside a hidden control";
  box->Visible = true;
  box->Enabled = false;
  EXPECT_EQ(form->DialogButton(TKey::Enter), nullptr) << "inside a disabled control";
  box->Enabled = true;
  inner->Visible = false;
  EXPECT_EQ(form->DialogButton(TKey::Enter), nullptr) << "hidden";
  inner->Visible = true;
  inner->Enabled = false;
  EXPECT_EQ(form->DialogButton(TKey::Enter), nullptr) << "disabled";
  // The next one that qualifies takes its place.
  form->Go->Default = true;
  EXPECT_EQ(form->DialogButton(TKey::Enter), form->Go);
}

}  // namespace
