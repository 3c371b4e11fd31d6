// Texts between the class library (UTF-8) and the Windows API (UTF-16).
#pragma once
#include <string>

#include "vcl/SysUtils.h"

// Invalid UTF-8 becomes U+FFFD; so does an unpaired surrogate the other way.
std::wstring Widen(const String& text);
String Narrow(const std::wstring& text);
