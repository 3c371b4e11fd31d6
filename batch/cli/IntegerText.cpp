// The form of an integer as StrToInt reads it, without its range.
#include "batch/cli/IntegerText.h"

#include <cctype>

// Steps past leading spaces, one sign and an optional hex prefix, then requires at least one digit
// and nothing but digits of that base.
bool IsIntegerText(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    // The character tests are undefined for negative values, which a plain char may hold.
    const auto c = static_cast<unsigned char>(text[i]);
    if (!(hex ? std::isxdigit(c) : std::isdigit(c))) return false;
  }
  return true;
}
