// The standard controls' peers: BUTTON, EDIT, STATIC and the common controls' TRACKBAR. Each
// copies its control's state onto the window in Changed() and reports the user's changes
// back through SafeCall, so that no exception reaches the window procedure.
#include "Win32Form.h"
#include "Win32Hints.h"
#include "Win32Peers.h"
#include "Win32Text.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

// WS_GROUP on every control: the arrow keys never move the focus from one to the next (the
// dialog manager's group navigation); a control that wants them (edit, track bar) gets them.
constexpr DWORD kControlStyle = WS_GROUP;

class ButtonPeer : public TWin32ChildPeer {
 public:
  ButtonPeer(TButton& button, TWin32FormPeer& form)
      : TWin32ChildPeer(button, form, L"BUTTON", kControlStyle | BS_PUSHBUTTON, 0),
        button_(button) {
    Changed();
  }
  void Changed() override {
    TWin32ChildPeer::Changed();
    SetText(button_.Caption());
    SetStyle(WS_TABSTOP, button_.TabStop());
    const LONG_PTR kind = button_.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if ((GetWindowLongPtrW(Window(), GWL_STYLE) & BS_TYPEMASK) != kind) {
      SendMessageW(Window(), BM_SETSTYLE, static_cast<WPARAM>(kind), TRUE);
    }
  }
  void Command(WORD code) override {
    if (code == BN_CLICKED) SafeCall(&button_, [this] { button_.Click(); });
  }
  // Enter clicks the focused button, as Space does.
  bool KeyDown(WPARAM key) override {
    if (key != VK_RETURN) return false;
    Click();
    return true;
  }
  void Click() { SendMessageW(Window(), BM_CLICK, 0, 0); }

 private:
  TButton& button_;
};

class EditPeer : public TWin32ChildPeer {
 public:
  EditPeer(TEdit& edit, TWin32FormPeer& form)
      : TWin32ChildPeer(edit, form, L"EDIT", kControlStyle | ES_LEFT | ES_AUTOHSCROLL,
                        WS_EX_CLIENTEDGE),
        edit_(edit) {
    Changed();
  }
  void Changed() override {
    TWin32ChildPeer::Changed();
    settingText_ = true;
    SetText(edit_.Text());
    settingText_ = false;
    SetStyle(WS_TABSTOP, edit_.TabStop());
  }
  void Command(WORD code) override {
    if (code == EN_CHANGE && !settingText_) {
      SafeCall(&edit_, [this] { edit_.Text.SetFromPeer(Text()); });
    }
  }
  // Ctrl+A selects the whole text, as users expect of any edit.
  bool KeyDown(WPARAM key) override {
    if (key != 'A' || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
    SendMessageW(Window(), EM_SETSEL, 0, -1);
    return true;
  }

 private:
  TEdit& edit_;
  bool settingText_ = false;  // the text is being set from the control: no echo back
};

// A label never wraps (a wrapped label would lose its second line in its one-line height)
// and shows '&' as it is. With AutoSize it is as large as its text in the form's font, which
// may be wider than designed where the font's metrics differ.
class LabelPeer : public TWin32ChildPeer {
 public:
  LabelPeer(TLabel& label, TWin32FormPeer& form)
      : TWin32ChildPeer(label, form, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0), label_(label) {
    Changed();
  }
  void Changed() override {
    SetText(label_.Caption());
    TWin32ChildPeer::Changed();
  }

 protected:
  SIZE Extent() const override {
    if (!label_.AutoSize()) return TWin32ChildPeer::Extent();
    const std::wstring text = Widen(label_.Caption());
    HDC dc = GetDC(Window());
    const HGDIOBJ previous = SelectObject(dc, Form().Font());
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(Window(), dc);
    return {r.right - r.left, r.bottom - r.top};
  }

 private:
  TLabel& label_;
};

class TrackBarPeer : public TWin32ChildPeer {
 public:
  TrackBarPeer(TTrackBar& bar, TWin32FormPeer& form)
      : TWin32ChildPeer(bar, form, TRACKBAR_CLASSW,
                        kControlStyle | TBS_AUTOTICKS | kPositionTipStyle, 0),
        bar_(bar) {
    Changed();
  }
  void Changed() override {
    TWin32ChildPeer::Changed();
    SetStyle(TBS_VERT, bar_.Orientation() == trVertical);
    SetStyle(TBS_TOP, bar_.TickMarks() == tmTopLeft);  // TBS_LEFT when vertical
    SetStyle(TBS_BOTH, bar_.TickMarks() == tmBoth);
    SetStyle(WS_TABSTOP, bar_.TabStop());
    SendMessageW(Window(), TBM_SETRANGEMIN, FALSE, bar_.Min());
    SendMessageW(Window(), TBM_SETRANGEMAX, FALSE, bar_.Max());
    SendMessageW(Window(), TBM_SETTICFREQ, static_cast<WPARAM>(bar_.Frequency()), 0);
    SendMessageW(Window(), TBM_SETLINESIZE, 0, bar_.LineSize());
    SendMessageW(Window(), TBM_SETPAGESIZE, 0, bar_.PageSize());
    SendMessageW(Window(), TBM_SETPOS, TRUE, bar_.Position());
    ApplyPositionTip(Window(), bar_);
  }
  void Scrolled() override {
    ShowPositionTip(Window(), bar_);
    const int position = static_cast<int>(SendMessageW(Window(), TBM_GETPOS, 0, 0));
    SafeCall(&bar_, [this, position] { bar_.PositionFromPeer(position); });
  }

 private:
  TTrackBar& bar_;
};

}  // namespace

bool ClickButtonPeer(TControlPeer* peer) {
  auto* button = dynamic_cast<ButtonPeer*>(peer);
  if (button) button->Click();
  return button != nullptr;
}

std::unique_ptr<TControlPeer> MakeWin32ChildPeer(TControl& control, TWin32FormPeer& form) {
  if (auto* c = dynamic_cast<TPaintBox*>(&control)) return MakeWin32PaintBoxPeer(*c, form);
  if (auto* c = dynamic_cast<TTrackBar*>(&control)) return std::make_unique<TrackBarPeer>(*c, form);
  if (auto* c = dynamic_cast<TEdit*>(&control)) return std::make_unique<EditPeer>(*c, form);
  if (auto* c = dynamic_cast<TButton*>(&control)) return std::make_unique<ButtonPeer>(*c, form);
  if (auto* c = dynamic_cast<TLabel*>(&control)) return std::make_unique<LabelPeer>(*c, form);
  throw Exception("no Win32 peer for class " + control.ClassName());
}
