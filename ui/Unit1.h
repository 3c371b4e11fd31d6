// The main window: the board, the inputs, and the two buttons that drive the model.
#pragma once
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TForm1 : public TForm {
 public:  // published: bound by name from Unit1.dfm
  TPaintBox* PaintBox1 = nullptr;
  TTrackBar* TrackBarMinProb = nullptr;
  TTrackBar* TrackBarMaxProb = nullptr;
  TEdit* EditCaughtProbChange = nullptr;
  TEdit* EditNotCaughtProbChange = nullptr;
  TButton* ButtonRun = nullptr;
  TButton* ButtonReset = nullptr;
  TEdit* EditNumberOfOfficers = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  void ButtonRunClick(TObject* Sender);
  void ButtonResetClick(TObject* Sender);

 public:
  explicit TForm1(TComponent* Owner);
  String ClassName() const override { return "TForm1"; }

 protected:
  std::string_view Description() const override;
  const TPublished& Published() const override;
};

extern TForm1* Form1;

// The board of ProbationModel on the main form's paint box; the paint box's accessible
// description and its hint then tell what it shows.
void DrawGrid();
