// The form's peer: a top-level window whose client area is the form, holding the controls.
#pragma once
#include <optional>
#include <tuple>
#include <utility>

#include "Win32Controls.h"
#include "vcl/Forms.h"

class TWin32FormPeer : public TWin32Container {
 public:
  explicit TWin32FormPeer(TForm& form);
  ~TWin32FormPeer() override;

  void Changed() override;

  TForm& Form() const { return form_; }
  const TWin32Scale& Scale() const override { return scale_; }
  HFONT Font() const override { return font_; }
  HBRUSH Background() const override { return background_; }
  void LabelsChanged() override;

  // Keys the form handles for any of its controls: Enter and Escape press the button the
  // form names for them (TForm::DialogButton). True when the key was used.
  bool FormKeyDown(WPARAM key);

  // The window class, registered by the widgetset.
  static constexpr const wchar_t* ClassName = L"VclForm";
  static void RegisterWindowClass(HINSTANCE instance);
  // Whether the window is a form's (the dialog manager runs for it).
  static bool IsFormWindow(HWND window);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  void ApplyFont();
  void ApplyClientSize();
  void FirstShow();
  void SetZOrder();
  void RestoreFocus();
  void DpiChanged(int dpi, const RECT& suggested);

  TForm& form_;
  TWin32Scale scale_;
  HFONT font_ = nullptr;
  HBRUSH background_ = nullptr;
  HWND focus_ = nullptr;  // the control that had the focus when the window was deactivated
  bool shownOnce_ = false;
  // What was last applied to the window; nothing at first.
  struct {
    std::optional<String> Caption;
    std::optional<TColor> Color;
    std::optional<std::pair<int, int>> ClientSize;
  } applied_;
  // The font last made: name, height in pixels, charset, bold, italic, underline, strike-out.
  std::tuple<String, int, int, bool, bool, bool, bool> appliedFont_;
};

// The form peer of the form a control is on, or nullptr when that form has no peer.
TWin32FormPeer* FormPeerOf(const TControl& control);
