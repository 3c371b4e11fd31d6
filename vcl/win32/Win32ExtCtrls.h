// The Win32 peer of TPaintBox, and its window class.
#pragma once
#include <memory>

#include "Win32Api.h"
#include "vcl/WidgetSet.h"

class TPaintBox;
class TWin32Container;

extern const wchar_t* const PaintBoxClassName;
// Registers the window class; once, before the first paint box (the widgetset does it).
void RegisterPaintBoxClass(HINSTANCE instance);
std::unique_ptr<TControlPeer> MakeWin32PaintBoxPeer(TPaintBox& box, TWin32Container& form);
