// A small form used by the tests of the form layer and of the widgetsets.
#pragma once
#include <stdexcept>
#include <string_view>

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// The tests check these numbers and texts, so a change here must be made there too. TabOrder
// differs from the order of the objects (Field 0, Go 1, Slider 2), which lets a test tell the two
// apart. In the caption, '' stands for one quote and #33 for "!", giving "It's a #test form!". The
// form's own "end" must stay the last one: a derived form cuts it off to add a button.
constexpr std::string_view kTestDescription = R"(object TestForm: TTestForm
  Left = 10
  Top = 20
  Caption = 'It''s a #test' + ' form'#33
  ClientHeight = 120
  ClientWidth = 240
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesigned
  PixelsPerInch = 96
  TextHeight = 13
  object Box: TPaintBox
    Left = 4
    Top = 6
    Width = 30
    Height = 20
  end
  object Slider: TTrackBar
    Left = 40
    Top = 8
    Width = 150
    Height = 37
    Max = 100
    Frequency = 10
    Position = 95
    TabOrder = 2
  end
  object Field: TEdit
    Left = 40
    Top = 50
    Width = 49
    Height = 21
    TabOrder = 0
    Text = '05'
  end
  object Go: TButton
    Left = 100
    Top = 50
    Width = 55
    Height = 25
    Caption = 'Go'
    TabOrder = 1
    OnClick = GoClick
  end
  object Note: TLabel
    Left = 40
    Top = 80
    Width = 140
    Height = 13
    Caption = 'Two  spaces'
    FocusControl = Field
  end
end
)";

class TTestForm : public TForm {
 public:
  using TForm::TForm;
  String ClassName() const override { return "TTestForm"; }

  TPaintBox* Box = nullptr;
  TTrackBar* Slider = nullptr;
  TEdit* Field = nullptr;
  TButton* Go = nullptr;
  TLabel* Note = nullptr;
  void GoClick(TObject* Sender) {
    // Counted before the throws, so a failing click is still seen as handled.
    ++clicks;
    sender = Sender;
    if (Field->Text() == "fail") throw EConvertError("'fail' is not a valid integer value");
    if (Field->Text() == "std") throw std::runtime_error("not ours");
  }
  int clicks = 0;
  TObject* sender = nullptr;

  // Shared by every form and only a view: whatever it points to must outlive its use, and the
  // fixtures set it again before each test.
  static std::string_view text;  // the description the next form is read from

 protected:
  std::string_view Description() const override { return text; }
  const TPublished& Published() const override {
    // Built once and shared, as it holds pointers to members, not to one form's fields. The names
    // match those in the description.
    static const TPublished table{
        {PublishedField("Box", &TTestForm::Box), PublishedField("Slider", &TTestForm::Slider),
         PublishedField("Field", &TTestForm::Field), PublishedField("Go", &TTestForm::Go),
         PublishedField("Note", &TTestForm::Note)},
        {PublishedMethod("GoClick", &TTestForm::GoClick)}};
    return table;
  }
};
inline std::string_view TTestForm::text = kTestDescription;
