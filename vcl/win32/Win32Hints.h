// The system's tooltips for the class library's hints: one tooltip control per form for the
// controls' Hint, made with the first hint, and each trackbar's own tooltip for its position,
// made when first needed. (Under Wine every window made at start-up costs start-up time.)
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

// Gives the trackbar its own tooltip, as TBS_TOOLTIPS would have made it with the trackbar,
// where the bar's PositionToolTip asks for one and it has none yet. Called when the tooltip
// may be needed next: the pointer comes over the trackbar (a drag may start), or it moves.
void NeedPositionTip(HWND trackbar, const TTrackBar& bar);
// Attaches the trackbar's tooltip, once made, on the side the bar's PositionToolTip names, or
// detaches it for ptNone. The trackbar shows it itself while its thumb is dragged.
void ApplyPositionTip(HWND trackbar, const TTrackBar& bar);
// After the trackbar reported a move: a move by keys shows the position in its tooltip, which
// goes again shortly after the last one. Keys that come faster than the tip can follow are
// shown together, once no input waits.
void ShowPositionTip(HWND trackbar, const TTrackBar& bar);
// Before the trackbar's window goes: forgets its tip's state, and gives it back a detached
// tooltip so that the two go together.
void ForgetPositionTip(HWND trackbar);
