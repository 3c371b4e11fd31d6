object Form1: TForm1
  Left = 146
  Top = 115
  Caption = 'Quibro''s: Probation Violation Deterrence Model after Zorvald'
  ClientHeight = 384
  ClientWidth = 558
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poDesigned
  PixelsPerInch = 96
  TextHeight = 13
  object PaintBox1: TPaintBox
    Left = 16
    Top = 16
    Width = 350
    Height = 350
    AccessibleName = 'Board of probationers'
    AccessibleDescription = 'Empty until Reset draws a population or Run plays a period'
    ShowHint = True
  end
  object Label1: TLabel
    Left = 396
    Top = 99
    Width = 136
    Height = 13
    Caption = 'Minimum Violation Probability'
    FocusControl = TrackBarMinProb
  end
  object Label2: TLabel
    Left = 392
    Top = 167
    Width = 140
    Height = 13
    Caption = 'Maximum Violation Probability'
    FocusControl = TrackBarMaxProb
  end
  object Label3: TLabel
    Left = 386
    Top = 227
    Width = 156
    Height = 13
    Caption = 'Percent Point  Change If Caught'
    FocusControl = EditCaughtProbChange
  end
  object Label4: TLabel
    Left = 386
    Top = 283
    Width = 171
    Height = 13
    Caption = 'Percent Point Change if Not Caught'
    FocusControl = EditNotCaughtProbChange
  end
  object Label5: TLabel
    Left = 391
    Top = 344
    Width = 145
    Height = 13
    Caption = 'Number Of Probation  Officers'
    FocusControl = EditNumberOfOfficers
  end
  object TrackBarMinProb: TTrackBar
    Left = 386
    Top = 56
    Width = 150
    Height = 37
    Max = 100
    Frequency = 10
    Position = 5
    PositionToolTip = ptTop
    TabOrder = 0
  end
  object TrackBarMaxProb: TTrackBar
    Left = 386
    Top = 128
    Width = 150
    Height = 33
    Max = 100
    Frequency = 10
    Position = 95
    PositionToolTip = ptTop
    TabOrder = 1
  end
  object EditCaughtProbChange: TEdit
    Left = 426
    Top = 200
    Width = 49
    Height = 21
    TabOrder = 2
    Text = '10'
  end
  object EditNotCaughtProbChange: TEdit
    Left = 426
    Top = 256
    Width = 49
    Height = 21
    TabOrder = 3
    Text = '05'
  end
  object ButtonRun: TButton
    Left = 481
    Top = 25
    Width = 55
    Height = 25
    Caption = 'Run'
    TabOrder = 4
    OnClick = ButtonRunClick
  end
  object ButtonReset: TButton
    Left = 396
    Top = 25
    Width = 57
    Height = 25
    Caption = 'Reset'
    TabOrder = 5
    OnClick = ButtonResetClick
  end
  object EditNumberOfOfficers: TEdit
    Left = 426
    Top = 317
    Width = 68
    Height = 21
    TabOrder = 6
    Text = '5'
  end
end
