// The main window's handlers: Reset draws a fresh population, Run plays one period.
#include "Unit1.h"

#include "GridView.h"
#include "model/ProbationModel.h"

TForm1* Form1 = nullptr;

// The text of Unit1.dfm, compiled in.
extern const std::string_view Unit1Description;

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}

std::string_view TForm1::Description() const { return Unit1Description; }

const TPublished& TForm1::Published() const {
  static const TPublished table{
      {PublishedField("PaintBox1", &TForm1::PaintBox1),
       PublishedField("TrackBarMinProb", &TForm1::TrackBarMinProb),
       PublishedField("TrackBarMaxProb", &TForm1::TrackBarMaxProb),
       PublishedField("EditCaughtProbChange", &TForm1::EditCaughtProbChange),
       PublishedField("EditNotCaughtProbChange", &TForm1::EditNotCaughtProbChange),
       PublishedField("ButtonRun", &TForm1::ButtonRun),
       PublishedField("ButtonReset", &TForm1::ButtonReset),
       PublishedField("EditNumberOfOfficers", &TForm1::EditNumberOfOfficers),
       PublishedField("Label1", &TForm1::Label1), PublishedField("Label2", &TForm1::Label2),
       PublishedField("Label3", &TForm1::Label3), PublishedField("Label4", &TForm1::Label4),
       PublishedField("Label5", &TForm1::Label5)},
      {PublishedMethod("ButtonRunClick", &TForm1::ButtonRunClick),
       PublishedMethod("ButtonResetClick", &TForm1::ButtonResetClick)}};
  return table;
}

void TForm1::ButtonRunClick(TObject*) {
  // A text that is no integer raises here and abandons the click: nothing changes.
  const int numberOfOfficers = StrToInt(EditNumberOfOfficers->Text);
  const int caughtProbChange = StrToInt(EditCaughtProbChange->Text);
  const int notCaughtProbChange = StrToInt(EditNotCaughtProbChange->Text);
  RunPeriod(numberOfOfficers, caughtProbChange, notCaughtProbChange);
  DrawGrid();
}

void TForm1::ButtonResetClick(TObject*) {
  const int minProb = TrackBarMinProb->Position();
  const int maxProb = TrackBarMaxProb->Position();
  ResetModel(minProb, maxProb);
  DrawGrid();
}

void DrawGrid() {
  DrawGrid(ProbationModel, *Form1->PaintBox1->Canvas);
  // Written into one kept buffer, then copied into the property's own: once both are large
  // enough, a period takes no memory for its description.
  static String description;
  WriteBoardDescription(ProbationModel, description);
  Form1->PaintBox1->AccessibleDescription = description;
  // The same words for the eye: the tooltip over the board.
  Form1->PaintBox1->Hint = description;
}
