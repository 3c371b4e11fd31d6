// The main window with the headless widgetset: its layout from the description, the two
// buttons as a user clicks them, the painted board, and the error path.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "model/ProbationModel.h"
#include "ui/GridView.h"
#include "ui/Unit1.h"

namespace {

// Gives the tests pixel-level access to the board. Cells are numbered row by row, so cell k is in
// column k % 10 and row k / 10; cell 23 is in column 3 of row 2. The figures expected after
// clicks, such as 51 for the first cell, hold only if each test begins with the model at its
// defaults and the random source at its start state.
struct MainWindow : ProgramFixture {
  static TColor At(int x, int y) { return Form1->PaintBox1->Surface().Pixel(x, y); }
  // Offset 17 lies inside a disc when there is one, so this pixel tells the status: black for
  // caught, white for violated but not caught, the cell's red for compliant.
  static TColor CellCentre(int k) { return At(CellSize * (k % 10) + 17, CellSize * (k / 10) + 17); }
  // Inside the square but outside both discs.
  static TColor CellCorner(int k) { return At(CellSize * (k % 10) + 2, CellSize * (k / 10) + 2); }
  // The colour a square must have for a probability; green and blue stay 0, so it can be mistaken
  // for white by no value.
  static TColor Red(std::int32_t probability) { return RGB(RedIntensity(probability), 0, 0); }
};

// Checks the state the window has before any click, so nothing here may depend on the model. A
// deliberate change to the form's layout, texts or tab order has to be repeated in these
// expectations.
TEST_F(MainWindow, LayoutComesFromTheDescription) {
  EXPECT_EQ(Form1->Name, "Form1");
  EXPECT_EQ(Form1->Caption(), "Quibro's: Probation Violation Deterrence Model after Zorvald");
  EXPECT_EQ(Form1->Left(), 146);
  EXPECT_EQ(Form1->Top(), 115);
  EXPECT_EQ(Form1->ClientWidth(), 558);
  EXPECT_EQ(Form1->ClientHeight(), 384);
  EXPECT_EQ(Form1->Color(), clBtnFace);
  EXPECT_EQ(Form1->Position(), poDesigned);
  EXPECT_EQ(Form1->Font.Name, "Tahoma");
  EXPECT_EQ(Form1->Font.Height, -11);

  struct Row {
    TControl* control;
    int left, top, width, height;
  };
  // Left, top, width and height are relative to the form, which the Parent check below confirms
  // for each control.
  const Row rows[] = {
      {Form1->PaintBox1, 16, 16, 350, 350},
      {Form1->TrackBarMinProb, 386, 56, 150, 37},
      {Form1->TrackBarMaxProb, 386, 128, 150, 33},
      {Form1->EditCaughtProbChange, 426, 200, 49, 21},
      {Form1->EditNotCaughtProbChange, 426, 256, 49, 21},
      {Form1->ButtonRun, 481, 25, 55, 25},
      {Form1->ButtonReset, 396, 25, 57, 25},
      {Form1->EditNumberOfOfficers, 426, 317, 68, 21},
      {Form1->Label1, 396, 99, 136, 13},
      {Form1->Label2, 392, 167, 140, 13},
      {Form1->Label3, 386, 227, 156, 13},
      {Form1->Label4, 386, 283, 171, 13},
      {Form1->Label5, 391, 344, 145, 13},
  };
  for (const Row& r : rows) {
    // This stops the test at a control that was not created, because the checks after it
    // dereference the pointer.
    ASSERT_NE(r.control, nullptr);
    EXPECT_EQ(r.control->Parent(), Form1) << r.control->Name;
    EXPECT_EQ(r.control->Left(), r.left) << r.control->Name;
    EXPECT_EQ(r.control->Top(), r.top) << r.control->Name;
    EXPECT_EQ(r.control->Width(), r.width) << r.control->Name;
    EXPECT_EQ(r.control->Height(), r.height) << r.control->Name;
  }

  for (TTrackBar* bar : {Form1->TrackBarMinProb, Form1->TrackBarMaxProb}) {
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Frequency(), 10);
    EXPECT_EQ(bar->LineSize(), 1);
    EXPECT_EQ(bar->PageSize(), 2);
    EXPECT_EQ(bar->Orientation(), trHorizontal);
    EXPECT_EQ(bar->TickMarks(), tmBottomRight);
  }
  EXPECT_EQ(Form1->TrackBarMinProb->Position(), 5);
  EXPECT_EQ(Form1->TrackBarMaxProb->Position(), 95);
  EXPECT_EQ(Form1->EditCaughtProbChange->Text(), "10");
  // The text keeps its leading zero as written in the description; the default Run still reads it
  // as 5.
  EXPECT_EQ(Form1->EditNotCaughtProbChange->Text(), "05");
  EXPECT_EQ(Form1->EditNumberOfOfficers->Text(), "5");
  EXPECT_EQ(Form1->ButtonRun->Caption(), "Run");
  EXPECT_EQ(Form1->ButtonReset->Caption(), "Reset");
  for (TButton* b : {Form1->ButtonRun, Form1->ButtonReset}) {
    EXPECT_FALSE(b->Default());
    EXPECT_FALSE(b->Cancel());
  }
  EXPECT_EQ(Form1->Label1->Caption(), "Minimum Violation Probability");
  EXPECT_EQ(Form1->Label2->Caption(), "Maximum Violation Probability");
  EXPECT_EQ(Form1->Label3->Caption(), "Percent Point  Change If Caught");
  EXPECT_EQ(Form1->Label4->Caption(), "Percent Point Change if Not Caught");
  EXPECT_EQ(Form1->Label5->Caption(), "Number Of Probation  Officers");
  // Each label names the control just above it: the nearest one whose bottom edge is above
  // the label's top and which shares some of its columns.
  for (TLabel* label :
       {Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label4, Form1->Label5}) {
    // Starts with no candidate for each label. The search goes through the form's controls by
    // position, so it finds the expected partner independently of what FocusControl says.
    TControl* above = nullptr;
    for (int i = 0; i < Form1->ControlCount(); ++i) {
      TControl* c = Form1->Controls(i);
      // The column ranges are half open, so controls that merely touch do not overlap. The board
      // spans columns 16 to 365 and the leftmost label starts at 386, so the board is never a
      // candidate.
      const bool overlaps =
          c->Left() < label->Left() + label->Width() && label->Left() < c->Left() + c->Width();
      // The lowest bottom edge wins. For Label1, with its top at 99, both ButtonRun (bottom 50)
      // and TrackBarMinProb (bottom 56 + 37 = 93) qualify, and 93 replaces 50 whichever is visited
      // first.
      if (overlaps && c->Top() + c->Height() <= label->Top() &&
          (!above || c->Top() + c->Height() > above->Top() + above->Height())) {
        above = c;
      }
    }
    ASSERT_NE(above, nullptr) << label->Name;
    EXPECT_EQ(label->FocusControl(), above)
        << label->Name << " names "
        << (label->FocusControl() ? label->FocusControl()->Name : "nothing") << ", not "
        << above->Name;
  }

  // The order is the one in which Tab visits the controls, not their order on screen: the two
  // buttons at the top come after the first two edits, and the officers' edit comes last.
  const std::vector<TWinControl*> expectedTabs = {
      Form1->TrackBarMinProb,         Form1->TrackBarMaxProb, Form1->EditCaughtProbChange,
      Form1->EditNotCaughtProbChange, Form1->ButtonRun,       Form1->ButtonReset,
      Form1->EditNumberOfOfficers};
  EXPECT_EQ(Form1->TabList(), expectedTabs);

  // Hints: the board's (written by each Reset and Run) and the track bars' positions.
  for (int i = 0; i < Form1->ControlCount(); ++i) {
    const TControl* c = Form1->Controls(i);
    EXPECT_EQ(c->ShowHint(), c == Form1->PaintBox1) << c->Name;
  }
  EXPECT_EQ(Form1->PaintBox1->Hint(), "");
  EXPECT_EQ(Form1->TrackBarMinProb->PositionToolTip(), ptTop);
  EXPECT_EQ(Form1->TrackBarMaxProb->PositionToolTip(), ptTop);
}

// Compares the surface with a separate painting of the same model, so setting the description must
// not leave any trace in the picture.
TEST_F(MainWindow, BoardTellsWhatItShowsWithoutChangingAPixel) {
  EXPECT_EQ(Form1->PaintBox1->AccessibleName(), "Board of probationers");
  EXPECT_EQ(Form1->PaintBox1->AccessibleDescription(),
            "Empty until Reset draws a population or Run plays a period");
  Click(Form1->ButtonReset);
  EXPECT_TRUE(SamePicture(Form1->PaintBox1->Surface(), Painted(ProbationModel)));
  EXPECT_EQ(Form1->PaintBox1->AccessibleDescription(), BoardDescription(ProbationModel));
  EXPECT_EQ(Form1->PaintBox1->AccessibleDescription(),
            "100 probationers: none violated; chances of violating from 5 to 95 percent; a "
            "darker cell is likelier to violate");
  // The worked period, then more: each description agrees with the discs on the board.
  Click(Form1->ButtonRun);
  EXPECT_EQ(Form1->PaintBox1->AccessibleDescription(),
            "100 probationers: 62 violated, 5 of them caught; chances of violating from 5 to 99 "
            "percent; a darker cell is likelier to violate");
  // Each pass checks first and clicks Run last, so the three passes look at the boards of the
  // first three periods, beginning with the worked one above.
  for (int period = 0; period < 3; ++period) {
    EXPECT_TRUE(SamePicture(Form1->PaintBox1->Surface(), Painted(ProbationModel)));
    int white = 0, black = 0;
    for (int k = 0; k < PopulationSize; ++k) {
      // Adding the comparison adds 0 or 1. A caught probationer has also violated, which is why
      // the violated count below is white plus black.
      white += CellCentre(k) == clWhite;
      black += CellCentre(k) == clBlack;
    }
    // The leading colon and the closing semicolon pin the whole numbers, so 62 cannot match inside
    // 162. The text fits only while somebody is caught, since the description says "none" where
    // this would say 0.
    const String counts = ": " + std::to_string(white + black) + " violated, " +
                          std::to_string(black) + " of them caught;";
    EXPECT_NE(Form1->PaintBox1->AccessibleDescription().find(counts), String::npos)
        << Form1->PaintBox1->AccessibleDescription() << " (expected " << counts << ")";
    Click(Form1->ButtonRun);
  }
  EXPECT_EQ(Form1->PaintBox1->AccessibleName(), "Board of probationers");
}

TEST_F(MainWindow, BoardsHintIsItsDescriptionAfterEveryResetAndRun) {
  // Nothing to tell before the first click: no tooltip over the empty board.
  EXPECT_EQ(Form1->PaintBox1->Hint(), "");
  Click(Form1->ButtonReset);
  EXPECT_EQ(Form1->PaintBox1->Hint(),
            "100 probationers: none violated; chances of violating from 5 to 95 percent; a "
            "darker cell is likelier to violate");
  Click(Form1->ButtonRun);
  EXPECT_EQ(Form1->PaintBox1->Hint(),
            "100 probationers: 62 violated, 5 of them caught; chances of violating from 5 to 99 "
            "percent; a darker cell is likelier to violate");
  // Every later click too, a Reset after Runs included; a failed Run leaves it as it was.
  for (TButton* button : {Form1->ButtonRun, Form1->ButtonRun, Form1->ButtonReset}) {
    Click(button);
    EXPECT_EQ(Form1->PaintBox1->Hint(), BoardDescription(ProbationModel)) << button->Name;
    EXPECT_EQ(Form1->PaintBox1->Hint(), Form1->PaintBox1->AccessibleDescription());
  }
  // The hint must outlive a Run that fails on its input: the board still shows the earlier period,
  // and the hint has to go on describing it.
  const String before = Form1->PaintBox1->Hint();
  Form1->EditCaughtProbChange->Text = "abc";
  Click(Form1->ButtonRun);
  EXPECT_EQ(Form1->PaintBox1->Hint(), before);
}

// Needs no window, because BoardDescription works from the model it is given. This allows
// populations that would be awkward to reach by clicking.
TEST(BoardDescription, CountsAndRangeInWords) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> status;  // the first cells; the rest complied
    std::vector<std::int32_t> prob;    // the first cells; the rest are 50
    const char* text;
  };
  // The texts are fragments to be found in the description. Zero counts are worded as "none", a
  // range with equal ends becomes "all 50", and values outside 0 to 100 are reported as they are.
  const Case cases[] = {
      {"nobody violated", {}, {}, "100 probationers: none violated; chances of violating all 50"},
      {"one violated, none caught", {1}, {}, "100 probationers: 1 violated, none of them caught;"},
      {"one violated and caught", {2}, {}, "100 probationers: 1 violated, 1 of them caught;"},
      {"mixed", {2, 1, 0, 2, 1, 1}, {}, ": 5 violated, 2 of them caught;"},
      {"everybody caught", std::vector<std::int32_t>(100, 2), {}, ": 100 violated, 100 of them"},
      {"range beyond the nominal one",
       {},
       {-5, 130},
       "chances of violating from -5 to 130 percent;"},
  };
  for (const Case& c : cases) {
    TProbationModel model;
    // The defaults go in first and the case's leading cells are copied over them. With {-5, 130}
    // the other 98 cells stay at 50, so the range is set by the first two cells alone.
    model.ViolationProb.fill(50);
    std::copy(c.status.begin(), c.status.end(), model.ProbationerStatus.begin());
    std::copy(c.prob.begin(), c.prob.end(), model.ViolationProb.begin());
    const String text = BoardDescription(model);
    EXPECT_NE(text.find(c.text), String::npos) << c.what << ": " << text;
    EXPECT_TRUE(text.ends_with("percent; a darker cell is likelier to violate")) << text;
  }
}

TEST_F(MainWindow, BeforeTheFirstClickTheBoardShowsTheWindowColourAndNoDrawIsTaken) {
  // Steps of 7 give 50 samples on each axis, 2500 points in all, including the board's top and
  // left edges where outlines would show.
  for (int y = 0; y < 350; y += 7) {
    for (int x = 0; x < 350; x += 7) ASSERT_EQ(At(x, y), clBtnFace);
  }
  // An equal state means that creating and showing the window used no random number, which the
  // known populations in the other tests depend on.
  EXPECT_EQ(RandomSource.State, StartRandomSource().State);
}

// Covers values far outside the percent range. The expected reds follow 255 - 2 * p reduced to its
// low byte: 100 gives 55, 128 gives -1 and so 255, and -5 gives 265 and so 9.
TEST_F(MainWindow, RedIntensityOfEachProbability) {
  struct Case {
    std::int32_t probability;
    std::uint8_t red;
  };
  const Case cases[] = {{0, 255},   {1, 253},   {50, 155}, {100, 55},      {127, 1},
                        {128, 255}, {200, 111}, {-5, 9},   {INT_MIN, 255}, {INT_MAX, 1}};
  int k = 0;
  for (const Case& c : cases) ProbationModel.ViolationProb[k++] = c.probability;
  // Paints straight from the model without a Reset, which would replace the probabilities just
  // set. All statuses are still compliant, so no disc covers the centres read below.
  DrawGrid();
  k = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(CellCentre(k), RGB(c.red, 0, 0)) << c.probability;
    EXPECT_EQ(RedIntensity(c.probability), c.red) << c.probability;
    ++k;
  }
}

TEST_F(MainWindow, ResetPaintsOneHundredSquaresAndNoDiscs) {
  Click(Form1->ButtonReset);
  EXPECT_EQ(ProbationModel.ViolationProb[0], 51);
  EXPECT_EQ(ProbationModel.ViolationProb[9], 56);
  for (int k = 0; k < PopulationSize; ++k) {
    const int x = CellSize * (k % 10), y = CellSize * (k / 10);
    // A red centre rules out both kinds of disc here; the scan for white further down covers the
    // rest of the board as well.
    EXPECT_EQ(CellCentre(k), Red(ProbationModel.ViolationProb[k])) << k;
    EXPECT_EQ(At(x, y), clBlack) << k;            // the outline of the square
    EXPECT_EQ(At(x + 34, y + 34), clBlack) << k;  // its far corner, inside the cell
  }
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 350; ++x) ASSERT_NE(At(x, y), clWhite) << x << "," << y;
  }
}

TEST_F(MainWindow, WorkedPeriodIsPaintedCellByCell) {
  Click(Form1->ButtonReset);
  Click(Form1->ButtonRun);
  // A Run that failed on its input would show a box and leave the Reset picture in place, so the
  // test stops here before comparing cells.
  ASSERT_TRUE(Headless().MessageBoxes.empty());
  EXPECT_EQ(ProbationModel.NumberOfOfficers, 5);
  EXPECT_EQ(ProbationModel.CaughtProbChange, 10);
  EXPECT_EQ(ProbationModel.NotCaughtProbChange, 5);

  const std::int32_t status[10] = {2, 2, 2, 0, 2, 2, 1, 1, 1, 1};
  // These are the values after the period. Cell 0 was caught and went from 51 to 41, cell 3
  // complied and stayed at 67, and cell 6 got away and went from 94 to 99, past the maximum of 95,
  // because the change is not clamped.
  const std::int32_t prob[10] = {41, 50, 44, 67, 68, 35, 99, 31, 88, 61};
  for (int k = 0; k < 10; ++k) {
    ASSERT_EQ(ProbationModel.ProbationerStatus[k], status[k]) << k;
    ASSERT_EQ(ProbationModel.ViolationProb[k], prob[k]) << k;
    const TColor centre = status[k] == 2 ? clBlack : status[k] == 1 ? clWhite : Red(prob[k]);
    EXPECT_EQ(CellCentre(k), centre) << k;
    // The square is painted with the changed probability, not with the one that decided the
    // violation.
    EXPECT_EQ(CellCorner(k), Red(prob[k])) << k;
  }
  // A caught probationer shows only the black disc: no white ring anywhere in its cell.
  for (int y = 0; y < CellSize; ++y) {
    // Scans the whole of cell 0, whose status is caught.
    for (int x = 0; x < CellSize; ++x) ASSERT_NE(At(x, y), clWhite) << x << "," << y;
  }
  // An uncaught one: white inside a black outline, red around it.
  const int x6 = CellSize * 6;
  EXPECT_EQ(At(x6 + 3, 17), clBlack);  // the disc's left edge
  EXPECT_EQ(At(x6 + 4, 17), clWhite);
  EXPECT_EQ(At(x6 + 31, 17), clBlack);  // its right edge (x + 32 is excluded)
  EXPECT_EQ(At(x6 + 32, 17), Red(99));
}

// Before a Reset every probability is 0, so nobody violates and every square has the full red of
// 255. The period still takes its 100 draws, one for each probationer.
TEST_F(MainWindow, RunBeforeAnyResetPaintsBrightRedSquares) {
  Click(Form1->ButtonRun);
  for (int k = 0; k < PopulationSize; ++k) {
    EXPECT_EQ(ProbationModel.ProbationerStatus[k], StatusCompliant);
    EXPECT_EQ(CellCentre(k), RGB(255, 0, 0)) << k;
  }
  TRandomSource expected = StartRandomSource();
  for (int i = 0; i < 100; ++i) NextRandom(expected);
  EXPECT_EQ(RandomSource.State, expected.State);
}

TEST_F(MainWindow, TextThatIsNoIntegerShowsTheErrorAndChangesNothing) {
  struct Case {
    // A pointer to member lets each case name the edit it spoils; it is applied to Form1 inside
    // the loop.
    TEdit* TForm1::*field;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {&TForm1::EditNumberOfOfficers, "", "'' is not a valid integer value."},
      {&TForm1::EditCaughtProbChange, "abc", "'abc' is not a valid integer value."},
      {&TForm1::EditNotCaughtProbChange, "5 ", "'5 ' is not a valid integer value."},
  };
  // Starts from a played period, so that a failed Run which cleared the model or repainted the
  // board would be noticed.
  Click(Form1->ButtonReset);
  Click(Form1->ButtonRun);
  for (const Case& c : cases) {
    const TProbationModel modelBefore = ProbationModel;
    const TRandomSource sourceBefore = RandomSource;
    // This must be a copy: a reference would follow the live surface, and the comparison below
    // would compare the picture with itself.
    const TPixelSurface pictureBefore = Form1->PaintBox1->Surface();
    TEdit* edit = Form1->*c.field;
    const String saved = edit->Text;
    edit->Text = c.text;
    // Boxes accumulate in the headless list, so it is emptied to make the count of one belong to
    // this click.
    Headless().MessageBoxes.clear();
    Click(Form1->ButtonRun);

    ASSERT_EQ(Headless().MessageBoxes.size(), 1u) << c.text;
    EXPECT_EQ(Headless().MessageBoxes[0].Text, c.message);
    EXPECT_EQ(Headless().MessageBoxes[0].Caption, Application->Title);
    EXPECT_EQ(ProbationModel, modelBefore) << c.text;
    // An unchanged state shows that the text is converted before any draw is taken; otherwise a
    // typing mistake would alter all later periods.
    EXPECT_EQ(RandomSource.State, sourceBefore.State) << c.text;
    const TPixelSurface& after = Form1->PaintBox1->Surface();
    EXPECT_TRUE(SamePicture(after, pictureBefore)) << c.text;
    // Puts the valid text back, so that the next case has a single bad field and the final Run can
    // succeed.
    edit->Text = saved;
  }
  // The window goes on working.
  Headless().MessageBoxes.clear();
  Click(Form1->ButtonRun);
  EXPECT_TRUE(Headless().MessageBoxes.empty());
}

TEST_F(MainWindow, WithSeveralBadTextsTheBoxQuotesTheFirstInConversionOrder) {
  // Run reads the officers first, then the caught change, then the not-caught change.
  struct Case {
    const char *officers, *caught, *notCaught, *quoted;
  };
  // The rows set the fields against each other: officers win over both changes, together and
  // singly, and the caught change wins over the not-caught one.
  const Case cases[] = {
      {"o", "c", "n", "'o'"},
      {"o", "c", "5", "'o'"},
      {"o", "10", "n", "'o'"},
      {"5", "c", "n", "'c'"},
  };
  for (const Case& c : cases) {
    Form1->EditNumberOfOfficers->Text = c.officers;
    Form1->EditCaughtProbChange->Text = c.caught;
    Form1->EditNotCaughtProbChange->Text = c.notCaught;
    Headless().MessageBoxes.clear();
    Click(Form1->ButtonRun);
    ASSERT_EQ(Headless().MessageBoxes.size(), 1u);
    EXPECT_EQ(Headless().MessageBoxes[0].Text, String(c.quoted) + " is not a valid integer value.");
  }
}

TEST_F(MainWindow, TextsAreReadAsTheUserTypedThem) {
  Click(Form1->ButtonReset);
  // The conversion accepts more than plain decimals: "$A" is hexadecimal 10, a leading space is
  // skipped, and "-0x2" is -2. A trailing space, as in "5 ", is refused in the test of bad texts.
  Form1->EditNumberOfOfficers->Text = "$A";
  Form1->EditCaughtProbChange->Text = " 7";
  Form1->EditNotCaughtProbChange->Text = "-0x2";
  Click(Form1->ButtonRun);
  ASSERT_TRUE(Headless().MessageBoxes.empty());
  EXPECT_EQ(ProbationModel.NumberOfOfficers, 10);
  EXPECT_EQ(ProbationModel.CaughtProbChange, 7);
  EXPECT_EQ(ProbationModel.NotCaughtProbChange, -2);
  // All ten officers find somebody to catch, because this population has 62 violators in its first
  // period; with fewer violators than officers the count would be lower.
  EXPECT_EQ(std::count(ProbationModel.ProbationerStatus.begin(),
                       ProbationModel.ProbationerStatus.end(), StatusCaught),
            10);
}

// With 80 and 20 the width is 20 - 80 + 1 = -59. A draw below a negative bound lies in 0 to 58, so
// the probabilities run from 80 to 138 and the bounds are stored without being swapped.
TEST_F(MainWindow, ResetUsesTheTrackBarsEvenWhenInverted) {
  Form1->TrackBarMinProb->SetPosition(80);
  Form1->TrackBarMaxProb->SetPosition(20);
  Click(Form1->ButtonReset);
  EXPECT_EQ(ProbationModel.MinProb, 80);
  EXPECT_EQ(ProbationModel.MaxProb, 20);
  for (int k = 0; k < PopulationSize; ++k) {
    EXPECT_GE(ProbationModel.ViolationProb[k], 80);
    EXPECT_LE(ProbationModel.ViolationProb[k], 138);
    EXPECT_EQ(CellCentre(k), Red(ProbationModel.ViolationProb[k]));
  }
  // A period reads the range of the last reset, not the track bars as they are now.
  Form1->TrackBarMinProb->SetPosition(0);
  // Moving the bars alone must not reach the model; if Run read them, the bounds checked below
  // would be 0 and 100.
  Form1->TrackBarMaxProb->SetPosition(100);
  Click(Form1->ButtonRun);
  EXPECT_EQ(ProbationModel.MinProb, 80);
  EXPECT_EQ(ProbationModel.MaxProb, 20);
}

}  // namespace
