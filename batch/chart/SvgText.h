// What both charts share: numbers and text as SVG writes them, tick steps, the font and the
// colours.
#pragma once
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "batch/output/CsvFormat.h"

namespace svg {

inline const char* const kFont = "font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\"";
// Okabe and Ito's colours, told apart with colour-blindness too; after them the lines dash.
inline const char* const kColours[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                       "#E69F00", "#56B4E9", "#000000"};
constexpr int kColourCount = 7;
inline const char* const kDashes[] = {"", " stroke-dasharray=\"10 6\"",
                                      " stroke-dasharray=\"3 5\""};

// A coordinate or tick value with one decimal, locale-free.
inline std::string Num(double value) {
  char buffer[64];
  auto r = FixedChars(buffer, buffer + sizeof buffer, value, 1);
  std::string text(buffer, r.ptr);
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text == "-0" ? "0" : text;
}

// Text made safe inside an element or an attribute.
inline std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// 1, 2 or 5 times a power of ten, so that `span` takes at most `most` steps.
inline double NiceStep(double span, int most) {
  const double raw = std::max(span / most, 1e-9);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

// A horizontal grid line across a panel at height y, with its value at the left.
inline void AppendYTick(std::string& out, double left, double right, double y, double value) {
  const std::string at = Num(y);
  out += "<line x1=\"" + Num(left) + "\" x2=\"" + Num(right) + "\" y1=\"" + at + "\" y2=\"" + at +
         "\" stroke=\"#dddddd\"/>\n";
  out += "<text class=\"ytick\" x=\"" + Num(left - 10) + "\" y=\"" + at +
         "\" dy=\"0.35em\" text-anchor=\"end\" font-size=\"20\">" + Num(value) + "</text>\n";
}

// A tick under a panel's bottom edge at x, with its value below it.
inline void AppendXTick(std::string& out, double x, double bottom, double value) {
  const std::string at = Num(x);
  out += "<line x1=\"" + at + "\" x2=\"" + at + "\" y1=\"" + Num(bottom) + "\" y2=\"" +
         Num(bottom + 8) + "\" stroke=\"#333333\" stroke-width=\"2\"/>\n";
  out += "<text class=\"xtick\" x=\"" + at + "\" y=\"" + Num(bottom + 32) +
         "\" text-anchor=\"middle\" font-size=\"20\">" + Num(value) + "</text>\n";
}

}  // namespace svg
