// The conformance suite: what every widgetset must do (vcl/WidgetSetContract.md), checked
// through the adapter of the widgetset this binary links. The same tests, by the same names,
// run against every widgetset.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "WidgetSetAdapter.h"
#include "vcl/BidiText.h"
#include "vcl/TestFormFixture.h"
#include "vcl/UnmappedControl.h"

namespace conformance {
namespace {

// The test form with a second button, Stop, after the track bar in the tab order: a form
// whose keys may press one button while the focus is on another.
class TTwoButtonForm : public TTestForm {
 public:
  using TTestForm::TTestForm;
  TButton* Stop = nullptr;
  void StopClick(TObject*) { ++stops; }
  int stops = 0;

 protected:
  std::string_view Description() const override {
    static const String text = [] {
      String t(kTestDescription);
      t.erase(t.rfind("end"));  // the form's own end
      return t + R"(  object Stop: TButton
    Left = 160
    Top = 50
    Width = 55
    Height = 25
    Caption = 'Stop'
    TabOrder = 3
    OnClick = StopClick
  end
end
)";
    }();
    return text;
  }
  const TPublished& Published() const override {
    static const TPublished table = [this] {
      TPublished t = TTestForm::Published();
      t.Fields.push_back(PublishedField("Stop", &TTwoButtonForm::Stop));
      t.Methods.push_back(PublishedMethod("StopClick", &TTwoButtonForm::StopClick));
      return t;
    }();
    return table;
  }
};

template <class F>
struct Suite : TestFormFixture<F> {
  std::unique_ptr<WidgetSetAdapter> ws;

  void SetUp() override {
    TestFormFixture<F>::SetUp();
    ws = MakeAdapter();
    ws->ProcessEvents();
  }

  // Moves the focus with Tab until it is on control (at most once round the form).
  void FocusByTab(const TControl* control) {
    F& form = *this->form;
    for (int i = 0; i < form.ControlCount() && ws->Focused(form) != control; ++i) {
      ws->PressKey(form, Key::Tab);
    }
    ASSERT_EQ(ws->Focused(form), control) << control->Name;
  }
};

using Conformance = Suite<TTestForm>;
using DialogKeys = Suite<TTwoButtonForm>;

TEST_F(Conformance, ControlsAppearWithTheirDesignedGeometryCaptionsColoursAndFont) {
  EXPECT_TRUE(ws->Visible(*form));
  EXPECT_EQ(ws->Text(*form), "It's a #test form!");
  EXPECT_EQ(ws->Bounds(*form), (Rect{10, 20, 240, 120}));  // poDesigned: at Left, Top
  EXPECT_EQ(ws->FormColor(*form), clBtnFace);
  EXPECT_EQ(ws->FormTextColor(*form), clWindowText);

  EXPECT_EQ(ws->Bounds(*form->Box), (Rect{4, 6, 30, 20}));
  EXPECT_EQ(ws->Bounds(*form->Slider), (Rect{40, 8, 150, 37}));
  EXPECT_EQ(ws->TrackBar(*form->Slider), (Slider{0, 100, 95, 1, 2}));
  EXPECT_EQ(ws->Bounds(*form->Field), (Rect{40, 50, 49, 21}));
  EXPECT_EQ(ws->Text(*form->Field), "05");
  EXPECT_EQ(ws->Bounds(*form->Go), (Rect{100, 50, 55, 25}));
  EXPECT_EQ(ws->Text(*form->Go), "Go");
  const Rect label = ws->Bounds(*form->Note);  // sized by its text: only its place is designed
  EXPECT_EQ(std::pair(label.Left, label.Top), std::pair(40, 80));
  EXPECT_EQ(ws->Text(*form->Note), "Two  spaces");  // both spaces, no mnemonic

  for (const TControl* c : {static_cast<TControl*>(form->Field), static_cast<TControl*>(form->Go),
                            static_cast<TControl*>(form->Note)}) {
    EXPECT_TRUE(ws->Visible(*c)) << c->Name;
    EXPECT_TRUE(ws->Enabled(*c)) << c->Name;
    EXPECT_EQ(ws->FontName(*c), "Tahoma") << c->Name;
    EXPECT_EQ(ws->FontPixelHeight(*c), 11) << c->Name;
  }
}

TEST_F(Conformance, PropertyChangesReachTheToolkit) {
  form->Caption = "Another caption";
  form->Field->Text = "42";
  form->Slider->SetPosition(150);  // the control pulls it into range
  form->Go->Caption = "Stop";
  form->Go->Enabled = false;
  form->Note->Visible = false;
  ws->ProcessEvents();
  EXPECT_EQ(ws->Text(*form), "Another caption");
  EXPECT_EQ(ws->Text(*form->Field), "42");
  EXPECT_EQ(ws->TrackBar(*form->Slider).Position, 100);
  EXPECT_EQ(ws->Text(*form->Go), "Stop");
  EXPECT_FALSE(ws->Enabled(*form->Go));
  EXPECT_FALSE(ws->Visible(*form->Note));
  // Mirrored, not echoed back as the user's: the controls hold what the code set.
  EXPECT_EQ(form->Field->Text(), "42");
  EXPECT_EQ(form->Slider->Position(), 100);
  // A new range moves the thumb with the position the control keeps.
  form->Slider->SetMax(40);
  ws->ProcessEvents();
  EXPECT_EQ(form->Slider->Position(), 40);
  EXPECT_EQ(ws->TrackBar(*form->Slider), (Slider{0, 40, 40, 1, 2}));
}

TEST_F(Conformance, TheUsersChangesReachTheControls) {
  ws->Type(*form->Field, "17");
  EXPECT_EQ(form->Field->Text(), "17");
  EXPECT_EQ(ws->Text(*form->Field), "17");
  ws->Drag(*form->Slider, 30);
  EXPECT_EQ(form->Slider->Position(), 30);
  EXPECT_EQ(ws->TrackBar(*form->Slider).Position, 30);
  ws->Click(*form->Go);
  EXPECT_EQ(form->clicks, 1);
  EXPECT_EQ(form->sender, form->Go);
}

// No echo: a change the program makes reaches the toolkit and does not come back as the
// user's; a change the user makes reaches the control once. OnChange counts both kinds, once
// for each change.
TEST_F(Conformance, EachChangeReachesTheControlOnceWithoutEcho) {
  int edits = 0, moves = 0;
  form->Field->OnChange = [&](TObject* sender) {
    ++edits;
    EXPECT_EQ(sender, form->Field);
  };
  form->Slider->OnChange = [&](TObject* sender) {
    ++moves;
    EXPECT_EQ(sender, form->Slider);
  };
  form->Field->Text = "42";
  form->Slider->SetPosition(40);
  form->Slider->SetMax(30);  // pulls the position in: a change as well
  ws->ProcessEvents();
  EXPECT_EQ(ws->Text(*form->Field), "42");
  EXPECT_EQ(ws->TrackBar(*form->Slider).Position, 30);
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(moves, 2);

  ws->Paste(*form->Field, "17");
  ws->ProcessEvents();
  EXPECT_EQ(form->Field->Text(), "17");
  EXPECT_EQ(edits, 2);
  ws->Drag(*form->Slider, 10);
  ws->ProcessEvents();
  EXPECT_EQ(form->Slider->Position(), 10);
  EXPECT_EQ(moves, 3);
  FocusByTab(form->Slider);
  for (Key key : {Key::Right, Key::Home, Key::Home}) ws->PressKey(*form, key);
  EXPECT_EQ(form->Slider->Position(), 0);
  EXPECT_EQ(moves, 5) << "the second Home moves nothing";
  EXPECT_EQ(edits, 2);
}

// A cell copied from a spreadsheet brings its number and a line break: a one-line field keeps
// the text up to the first break (CR, LF or CR LF), on every widgetset alike.
TEST_F(Conformance, APastedLineBreakEndsThePastedText) {
  const struct {
    const char* clipboard;
    const char* kept;
  } cases[] = {{"12\n", "12"}, {"12\r\n", "12"}, {"1\n2", "1"}, {"34", "34"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clipboard);
    ws->Paste(*form->Field, c.clipboard);
    ws->ProcessEvents();
    EXPECT_EQ(ws->Text(*form->Field), c.kept);
    EXPECT_EQ(form->Field->Text(), c.kept);
  }
}

TEST_F(Conformance, TabVisitsTheControlsInTabOrder) {
  EXPECT_EQ(ws->Focused(*form), form->Field);  // the first in the tab order has the focus
  const TControl* expected[] = {form->Go, form->Slider, form->Field};
  for (const TControl* next : expected) {
    ws->PressKey(*form, Key::Tab);
    EXPECT_EQ(ws->Focused(*form), next);
  }
  // Shift+Tab goes the other way, from the first round to the last.
  const TControl* backwards[] = {form->Slider, form->Go, form->Field};
  for (const TControl* previous : backwards) {
    ws->PressKey(*form, Key::ShiftTab);
    EXPECT_EQ(ws->Focused(*form), previous);
  }
}

TEST_F(Conformance, EnterKeypadEnterAndSpaceClickTheFocusedButton) {
  // Elsewhere Enter, keypad Enter and Escape click nothing: the form has no Default or
  // Cancel button.
  for (const TControl* other :
       {static_cast<TControl*>(form->Field), static_cast<TControl*>(form->Slider)}) {
    FocusByTab(other);
    ws->PressKey(*form, Key::Enter);
    ws->PressKey(*form, Key::KeypadEnter);
    ws->PressKey(*form, Key::Escape);
    EXPECT_EQ(form->clicks, 0) << other->Name;
  }
  FocusByTab(form->Go);
  int clicks = 0;
  for (Key key : {Key::Enter, Key::KeypadEnter, Key::Space}) {
    ws->PressKey(*form, key);
    EXPECT_EQ(form->clicks, ++clicks) << "key " << static_cast<int>(key);
  }
}

// Enter presses the form's Default button and Escape its Cancel button wherever the focus
// is, except that a focused button takes Enter itself; only a button that is shown and
// enabled is pressed.
TEST_F(DialogKeys, EnterAndEscapePressTheShownEnabledDefaultAndCancelButtons) {
  form->Go->Default = true;
  form->Stop->Cancel = true;
  ws->ProcessEvents();
  struct Press {
    const TControl* focus;
    Key key;
    int goClicks, stopClicks;  // after the key
  };
  const Press presses[] = {
      {form->Field, Key::Enter, 1, 0},   {form->Field, Key::KeypadEnter, 2, 0},
      {form->Field, Key::Escape, 2, 1},  {form->Slider, Key::Enter, 3, 1},
      {form->Slider, Key::Escape, 3, 2}, {form->Stop, Key::Enter, 3, 3},  // the focused one
      {form->Go, Key::Escape, 3, 4},     {form->Stop, Key::Escape, 3, 5},
      {form->Go, Key::Enter, 4, 5}};
  for (const Press& p : presses) {
    FocusByTab(p.focus);
    ws->PressKey(*form, p.key);
    ws->ProcessEvents();
    EXPECT_EQ(std::pair(form->clicks, form->stops), std::pair(p.goClicks, p.stopClicks))
        << p.focus->Name << ", key " << static_cast<int>(p.key);
  }
  EXPECT_EQ(form->Slider->Position(), 95) << "Enter and Escape do not move the track bar";
  EXPECT_EQ(form->Field->Text(), "05");

  // Hidden or disabled, neither button is pressed; nor is a button that is neither.
  FocusByTab(form->Field);
  form->Go->Visible = false;
  form->Stop->Enabled = false;
  ws->ProcessEvents();
  ws->PressKey(*form, Key::Enter);
  ws->PressKey(*form, Key::Escape);
  form->Go->Visible = true;
  form->Go->Enabled = false;
  form->Stop->Enabled = true;
  form->Stop->Cancel = false;
  ws->ProcessEvents();
  ws->PressKey(*form, Key::Enter);
  ws->PressKey(*form, Key::Escape);
  ws->ProcessEvents();
  EXPECT_EQ(std::pair(form->clicks, form->stops), std::pair(4, 5));
}

// The keys' steps may be as large as an int holds: a step past an end stops at that end and
// never wraps round to the other.
TEST_F(Conformance, TrackBarKeysStopAtTheEndsWhateverTheSteps) {
  FocusByTab(form->Slider);
  form->Slider->SetMin(-100);
  form->Slider->LineSize = INT_MAX;
  form->Slider->PageSize = INT_MAX;
  ws->ProcessEvents();
  const std::pair<Key, int> steps[] = {{Key::Right, 100},   {Key::PageDown, 100}, {Key::Left, -100},
                                       {Key::PageUp, -100}, {Key::Down, 100},     {Key::Up, -100}};
  for (const auto& [key, position] : steps) {
    ws->PressKey(*form, key);
    EXPECT_EQ(form->Slider->Position(), position) << "key " << static_cast<int>(key);
    EXPECT_EQ(ws->TrackBar(*form->Slider).Position, position) << "key " << static_cast<int>(key);
  }
}

TEST_F(Conformance, TrackBarKeysStepAsThePlatformsDo) {
  FocusByTab(form->Slider);
  form->Slider->SetPosition(50);
  ws->ProcessEvents();
  const std::pair<Key, int> steps[] = {{Key::Right, 51}, {Key::Left, 50},   {Key::Up, 49},
                                       {Key::Down, 50},  {Key::PageUp, 48}, {Key::PageDown, 50},
                                       {Key::Home, 0},   {Key::End, 100}};
  for (const auto& [key, position] : steps) {
    ws->PressKey(*form, key);
    EXPECT_EQ(form->Slider->Position(), position) << "key " << static_cast<int>(key);
    EXPECT_EQ(ws->TrackBar(*form->Slider).Position, position) << "key " << static_cast<int>(key);
  }
}

TEST_F(Conformance, EachLabelNamesItsFocusControl) {
  EXPECT_EQ(ws->NamedBy(*form->Note), form->Field);
  form->Note->SetFocusControl(form->Slider);
  ws->ProcessEvents();
  EXPECT_EQ(ws->NamedBy(*form->Note), form->Slider);
}

// A hint is the toolkit's own tooltip: its short part, as plain text, shown while the pointer
// rests on a control with ShowHint, and none without; the window at rest shows no tip.
TEST_F(Conformance, ShowHintShowsTheShortHintWhileThePointerRests) {
  EXPECT_EQ(ws->ShownTip(), "");
  for (int i = 0; i < form->ControlCount(); ++i) {
    EXPECT_EQ(ws->ToolTip(*form->Controls(i)), "") << form->Controls(i)->Name;
  }
  const String shortHint = "62 <b>violated</b>, 5 caught";  // markup stays text
  form->Box->Hint = shortHint + "|the longer text";
  ws->ProcessEvents();
  EXPECT_EQ(ws->ToolTip(*form->Box), "") << "ShowHint is off";
  ws->RestPointerOn(*form->Box);
  EXPECT_EQ(ws->ShownTip(), "") << "ShowHint is off";

  form->Box->ShowHint = true;
  ws->ProcessEvents();
  EXPECT_EQ(ws->ToolTip(*form->Box), shortHint);
  ws->RestPointerOn(*form->Box);
  EXPECT_EQ(ws->ShownTip(), shortHint);

  // A changed hint reaches the toolkit; ShowHint off or an empty hint takes the tip away.
  form->Box->Hint = "70 violated";
  ws->ProcessEvents();
  EXPECT_EQ(ws->ToolTip(*form->Box), "70 violated");
  ws->RestPointerOn(*form->Box);
  EXPECT_EQ(ws->ShownTip(), "70 violated");
  form->Box->ShowHint = false;
  ws->ProcessEvents();
  EXPECT_EQ(ws->ToolTip(*form->Box), "");
  form->Box->ShowHint = true;
  form->Box->Hint = "";
  ws->ProcessEvents();
  EXPECT_EQ(ws->ToolTip(*form->Box), "");

  // Every kind of control takes its hint the same way.
  for (int i = 0; i < form->ControlCount(); ++i) {
    TControl* c = form->Controls(i);
    c->Hint = "Hint of " + c->Name;
    c->ShowHint = true;
  }
  ws->ProcessEvents();
  for (int i = 0; i < form->ControlCount(); ++i) {
    const TControl* c = form->Controls(i);
    EXPECT_EQ(ws->ToolTip(*c), "Hint of " + c->Name) << c->Name;
  }
  ws->RestPointerOn(*form->Go);
  EXPECT_EQ(ws->ShownTip(), "Hint of Go");
}

// With PositionToolTip a track bar shows its position while the user moves it: for a moment
// after each key, and while its thumb is held; never for a position set by the program, and
// never without PositionToolTip.
TEST_F(Conformance, PositionToolTipShowsThePositionWhileTheUserMovesTheTrackBar) {
  FocusByTab(form->Slider);
  ws->PressKey(*form, Key::Left);
  EXPECT_EQ(form->Slider->Position(), 94);
  EXPECT_EQ(ws->ShownTip(), "") << "PositionToolTip is ptNone";
  String held = "not looked at";
  ws->DragHolding(*form->Slider, 90, [&] { held = ws->ShownTip(); });
  EXPECT_EQ(held, "");

  form->Slider->PositionToolTip = ptTop;
  ws->ProcessEvents();
  EXPECT_EQ(ws->ShownTip(), "");
  const std::pair<Key, const char*> moves[] = {
      {Key::Left, "89"}, {Key::PageDown, "91"}, {Key::Home, "0"}, {Key::End, "100"}};
  for (const auto& [key, shown] : moves) {
    ws->PressKey(*form, key);
    EXPECT_EQ(ws->ShownTip(), shown);
  }
  EXPECT_TRUE(ws->TipGoes(10000)) << "the tip after a key goes by itself";

  ws->DragHolding(*form->Slider, 30, [&] { held = ws->ShownTip(); });
  EXPECT_EQ(held, "30");
  EXPECT_EQ(form->Slider->Position(), 30);
  EXPECT_TRUE(ws->TipGoes(5000)) << "letting go of the thumb takes the tip away";

  form->Slider->SetPosition(40);
  ws->ProcessEvents();
  EXPECT_EQ(ws->ShownTip(), "") << "a position set by the program is not the user's move";
  EXPECT_EQ(ws->TrackBar(*form->Slider).Position, 40);
}

TEST_F(Conformance, PaintBoxShowsTheKeptSurfacePixelForPixelAlsoAfterBeingCovered) {
  TCanvas& canvas = *form->Box->Canvas;
  canvas.Brush->Color = clRed;
  canvas.Rectangle(0, 0, 30, 20);
  canvas.Brush->Color = clWhite;
  canvas.Ellipse(5, 3, 25, 17);
  const TPixelSurface& kept = form->Box->Surface();
  std::vector<TColor> expected;
  for (int y = 0; y < kept.Height(); ++y) {
    for (int x = 0; x < kept.Width(); ++x) expected.push_back(kept.Pixel(x, y));
  }
  ASSERT_EQ(expected[10 * 30 + 2], clRed);  // the picture is not one colour
  ws->ProcessEvents();
  EXPECT_EQ(ws->ScreenPixels(*form->Box), expected);
  ws->CoverAndUncover(*form);
  ws->ProcessEvents();
  EXPECT_EQ(ws->ScreenPixels(*form->Box), expected);
}

TEST_F(Conformance, ErrorBoxShowsCaptionIconMessageAndOneOkAndIsModal) {
  ShownBox seen;
  bool shown = false;
  int clicksWhileUp = -1;
  ws->OnNextErrorBox([&](const ShownBox& box) {
    seen = box;
    shown = true;
    clicksWhileUp = form->clicks;
  });
  ws->Type(*form->Field, "fail");
  ws->Drag(*form->Slider, 30);
  ws->Click(*form->Go);
  ASSERT_TRUE(shown);
  EXPECT_EQ(seen.Caption, Application->Title);
  EXPECT_TRUE(seen.ErrorIcon);
  EXPECT_EQ(seen.Text, BoxMessageFor("'fail' is not a valid integer value.").Shown);
  EXPECT_EQ(seen.Text, IsolateQuotedText("'fail' is not a valid integer value."));
  EXPECT_EQ(seen.Buttons, std::vector<String>{"OK"});
  EXPECT_FALSE(seen.FormTakesInput);
  EXPECT_EQ(clicksWhileUp, 1);
  // The failed click changed nothing the toolkit shows.
  EXPECT_EQ(ws->Text(*form->Field), "fail");
  EXPECT_EQ(ws->TrackBar(*form->Slider).Position, 30);
  EXPECT_EQ(ws->Text(*form->Go), "Go");

  // The loop goes on after the box: a later click is handled.
  form->Field->Text = "5";
  ws->Post([&] { ws->Click(*form->Go); });
  ws->Post([&] { form->Close(); });
  Application->Run();
  EXPECT_EQ(form->clicks, 2);
  EXPECT_FALSE(ws->Visible(*form));
}

TEST_F(Conformance, ErrorBoxShowsARightToLeftOverrideInsideTheQuotesOnly) {
  const String message =
      "'\xE2\x80\xAE"
      "abc' is not a valid integer value.";
  ShownBox seen;
  ws->OnNextErrorBox([&](const ShownBox& box) { seen = box; });
  const Exception e(message);
  Application->ShowException(&e);
  EXPECT_EQ(seen.Text, IsolateQuotedText(message));
  EXPECT_NE(seen.Text, message);
}

// A NUL would end the message where a toolkit takes it as a C string: the box shows all of
// it, the NUL as U+2400.
TEST_F(Conformance, ErrorBoxShowsAMessageWithANulWhole) {
  using namespace std::string_literals;
  const String message =
      "'1\0"
      "2' is not a valid integer value."s;
  ShownBox seen;
  ws->OnNextErrorBox([&](const ShownBox& box) { seen = box; });
  const Exception e(message);
  Application->ShowException(&e);
  EXPECT_EQ(seen.Text, BoxMessageFor(message).Shown);
  EXPECT_NE(seen.Text.find("1\xE2\x90\x80"
                           "2"),
            String::npos);
}

// Whatever the user types (a NUL, control characters, characters outside the basic plane,
// combining marks, invisible ones), the control gets the whole text the field shows and the
// box quotes all of it. A toolkit may refuse to take a character from the keyboard at all,
// as Qt and Windows do with control characters: the field then shows the text without it
// (each text stays no integer all the same).
TEST_F(Conformance, ErrorBoxQuotesTheWholeTypedTextWhateverItHolds) {
  using namespace std::string_literals;
  const String typed[] = {
      "1\0"
      "2x"s,
      "x\0\0y\0"s,
      "a\x01\x1F\x7F"
      "b"s,
      "\xC3\xA9\xF0\x9F\x98\x80"                // e-acute, a face (outside the basic plane)
      "e\xCC\x81\xE2\x80\x8D"                   // e with a combining acute, zero-width joiner
      "\xEF\xBB\xBF\xEE\x80\x80\xEF\xBF\xBD"s,  // BOM, private use, replacement character
  };
  form->Go->OnClick = [&](TObject*) { StrToInt(form->Field->Text()); };
  for (const String& text : typed) {
    ShownBox seen;
    bool shown = false;
    ws->OnNextErrorBox([&](const ShownBox& box) {
      seen = box;
      shown = true;
    });
    ws->Type(*form->Field, text);
    const String held = ws->Text(*form->Field);
    EXPECT_EQ(form->Field->Text(), held);
    ws->Click(*form->Go);
    ASSERT_TRUE(shown) << held;
    EXPECT_EQ(seen.Text, BoxMessageFor("'" + held + "' is not a valid integer value.").Shown);
  }
}

TEST_F(Conformance, ErrorBoxWithALongTextStaysOnTheScreenWithOkReachable) {
  if (!ws->HasScreen()) GTEST_SKIP() << "the " << ws->Name() << " widgetset has no screen";
  String quoted;
  while (quoted.size() < 10000) quoted += "0123456789 abcdefghij ";
  ShownBox seen;
  bool shown = false;
  ws->OnNextErrorBox([&](const ShownBox& box) {
    seen = box;
    shown = true;
  });
  const Exception e("'" + quoted + "' is not a valid integer value.");
  Application->ShowException(&e);
  ASSERT_TRUE(shown);
  EXPECT_EQ(seen.Text, BoxMessageFor(e.Message).Shown);
  EXPECT_TRUE(seen.FitsWorkArea);
  EXPECT_TRUE(seen.OkReachable);
}

TEST_F(Conformance, TerminateEndsTheLoop) {
  bool ran = false;
  ws->Post([&] {
    ran = true;
    Application->Terminate();
  });
  Application->Run();  // returns: a loop that went on would never end the test
  EXPECT_TRUE(ran);
  EXPECT_EQ(form->clicks, 0);
  EXPECT_TRUE(Application->Terminated());  // main lets the application go
}

TEST_F(Conformance, ClosingTheMainFormEndsTheLoop) {
  ws->Post([&] { ws->Click(*form->Go); });
  ws->Post([&] { form->Close(); });
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(form->clicks, 1);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(ws->Visible(*form));
}

TEST_F(Conformance, PeerMapNamesAClassItDoesNotCover) { ExpectNoPeerForTFoo(*form, ws->Name()); }

}  // namespace
}  // namespace conformance
