// The Windows API for the widgetset's files, the only ones that may include it. The macros
// that would clash with the class library's own names (vcl/Graphics.h) are taken away again,
// so the core's headers can be included before or after this one.
#pragma once
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// (After windows.h, which it needs.)
#include <commctrl.h>

#undef RGB
#undef GetRValue
#undef GetGValue
#undef GetBValue

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
