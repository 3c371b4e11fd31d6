// The system's tooltips for the class library's hints: one tooltip control per form for the
// controls' Hint, and each trackbar's own tooltip (TBS_TOOLTIPS) for its position.
#pragma once
#include "Win32Api.h"
#include "vcl/SysUtils.h"

class TControl;
class TTrackBar;

// Registers the control's window with its form's tooltip control under the control's short
// hint, updates the text, or takes the window off when ShowHint is off or the hint empty.
void ApplyWin32Hint(HWND form, HWND window, const TControl& control);
// The hint the form's tooltip control shows for the window; empty when it shows none.
String Win32HintOf(HWND form, HWND window);

// The style a trackbar is created with so that it has a tooltip of its own.
constexpr DWORD kPositionTipStyle = TBS_TOOLTIPS;
// Attaches the trackbar's tooltip on the side the bar's PositionToolTip names, or detaches it
// for ptNone. The trackbar shows it itself while its thumb is dragged.
void ApplyPositionTip(HWND trackbar, const TTrackBar& bar);
// After the trackbar reported a move: a move by keys shows the position in its tooltip, which
// goes again shortly after the last one.
void ShowPositionTip(HWND trackbar, const TTrackBar& bar);
