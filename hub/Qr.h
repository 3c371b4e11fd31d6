// A text as a QR code drawn in SVG (libqrencode makes the code, this draws its modules).
#pragma once
#include <optional>
#include <string>

// The SVG, or nothing when the text is too long for a QR code.
std::optional<std::string> QrSvg(const std::string& text);
