// The standard controls' peers: BUTTON, EDIT and STATIC. Each copies its control's state
// onto the window in Changed() and reports the user's changes back through SafeCall, so that
// no exception reaches the window procedure.
#include "Win32StdCtrls.h"

#include "Win32Controls.h"
#include "Win32Text.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

// WS_GROUP on every control: the arrow keys never move the focus from one to the next (the
// dialog manager's group navigation); a control that wants them (edit, track bar) gets them.
constexpr DWORD kControlStyle = WS_GROUP;

class ButtonPeer : public TWin32ChildPeer {
 public:
  ButtonPeer(TButton& button, TWin32Container& form)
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
  EditPeer(TEdit& edit, TWin32Container& form)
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
      SafeCall(&edit_, [this] { edit_.TextFromPeer(Text()); });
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
  LabelPeer(TLabel& label, TWin32Container& form)
      : TWin32ChildPeer(label, form, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0), label_(label) {
    Changed();
  }
  void Changed() override {
    SetText(label_.Caption());
    TWin32ChildPeer::Changed();
    if (named_ != label_.FocusControl()) {
      named_ = label_.FocusControl();
      Form().LabelsChanged();
    }
  }

 protected:
  SIZE Extent() const override {
    if (!label_.AutoSize()) return TWin32ChildPeer::Extent();
    // Measured again only when the caption or the font changed: a device context costs a
    // round trip to Wine's server.
    if (measured_.Caption == label_.Caption() && measured_.Font == Form().Font()) {
      return measured_.Size;
    }
    const std::wstring text = Widen(label_.Caption());
    HDC dc = GetDC(Window());
    const HGDIOBJ previous = SelectObject(dc, Form().Font());
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(Window(), dc);
    measured_ = {label_.Caption(), Form().Font(), {r.right - r.left, r.bottom - r.top}};
    return measured_.Size;
  }

 private:
  TLabel& label_;
  // The caption's size in the font, as last measured.
  mutable struct {
    String Caption;
    HFONT Font = nullptr;
    SIZE Size{};
  } measured_;
  const TControl* named_ = nullptr;  // the FocusControl the z-order was last told of
};

}  // namespace

bool ClickButtonPeer(TControlPeer* peer) {
  auto* button = dynamic_cast<ButtonPeer*>(peer);
  if (button) button->Click();
  return button != nullptr;
}

std::unique_ptr<TControlPeer> MakeWin32EditPeer(TEdit& edit, TWin32Container& form) {
  return std::make_unique<EditPeer>(edit, form);
}

std::unique_ptr<TControlPeer> MakeWin32ButtonPeer(TButton& button, TWin32Container& form) {
  return std::make_unique<ButtonPeer>(button, form);
}

std::unique_ptr<TControlPeer> MakeWin32LabelPeer(TLabel& label, TWin32Container& form) {
  return std::make_unique<LabelPeer>(label, form);
}
