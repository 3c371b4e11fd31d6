// What every Win32 peer shares: each owns one window and mirrors its control's properties
// onto it; a child control's window sits in a container (the form) that gives it its scale
// and font.
#pragma once
#include "Win32Api.h"
#include "vcl/WidgetSet.h"

class TControl;

// How a form's designed pixels (at its PixelsPerInch) map to the pixels of the monitor the
// window is on.
struct TWin32Scale {
  int Dpi = 96;
  int DesignDpi = 96;
  int operator()(int designed) const { return MulDiv(designed, Dpi, DesignDpi); }
};

class TWin32Peer : public TControlPeer {
 public:
  TWin32Peer() = default;
  TWin32Peer(const TWin32Peer&) = delete;
  TWin32Peer& operator=(const TWin32Peer&) = delete;
  ~TWin32Peer() override;  // destroys the window

  HWND Window() const { return window_; }
  // The peer that owns a window, or nullptr for a window that is not a peer's.
  static TWin32Peer* Of(HWND window);

  // A WM_COMMAND notification the window sent its parent.
  virtual void Command(WORD /*code*/) {}
  // A WM_HSCROLL or WM_VSCROLL the window sent its parent.
  virtual void Scrolled() {}
  // The pointer moves over the window (its WM_SETCURSOR, which reaches the form first).
  virtual void PointerOver() {}
  // A key going down while the window has the focus, before the dialog manager sees it.
  // True when the key was used and must go no further.
  virtual bool KeyDown(WPARAM /*key*/) { return false; }
  // The form's scale or font changed (a move to a monitor of another DPI).
  virtual void Rescaled() { Changed(); }

  // The window's text, and setting it (only when it differs, so an edit keeps its caret).
  String Text() const;
  void SetText(const String& text);

 protected:
  // Takes ownership of the window and marks it as this peer's.
  void Adopt(HWND window);
  // Destroys the window now; no message reaches this peer after it. (The base destructor
  // does it too; a derived peer that frees what its window uses calls it first.)
  void DestroyOwnWindow();
  // Sets or clears style bits of the window.
  void SetStyle(LONG_PTR bits, bool on);

 private:
  HWND window_ = nullptr;
};

// A peer whose window holds child controls' windows: what they take from it.
class TWin32Container : public TWin32Peer {
 public:
  virtual const TWin32Scale& Scale() const = 0;
  virtual HFONT Font() const = 0;
  virtual HBRUSH Background() const = 0;
  // Which control a label names changed: the children's order follows it.
  virtual void LabelsChanged() = 0;
};

// The window showing a control, or nullptr when it has no peer.
HWND WindowOf(const TControl* control);

// The child peers' common part: a window of a system class inside the form, placed by the
// control's bounds in the form's scale, in the form's font.
class TWin32ChildPeer : public TWin32Peer {
 public:
  TWin32ChildPeer(TControl& control, TWin32Container& form, const wchar_t* className, DWORD style,
                  DWORD exStyle);
  void Changed() override;
  void Rescaled() override;

 protected:
  // The size the window takes: the control's, scaled. (A label may size itself instead.)
  virtual SIZE Extent() const;
  TWin32Container& Form() const { return form_; }
  TControl& Control() const { return control_; }

 private:
  TControl& control_;
  TWin32Container& form_;
  RECT placed_{};  // where the window was last put, in the form's client pixels
};

// A unique identifier for a new child window (WM_COMMAND names it); never IDOK or IDCANCEL.
UINT_PTR NextControlId();
