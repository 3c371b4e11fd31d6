// Text-to-integer conversion.
#include "vcl/SysUtils.h"

#include <cstddef>
#include <cstdint>

namespace {

[[noreturn]] void ThrowNotAnInteger(const String& text) {
  throw EConvertError("'" + text + "' is not a valid integer value");
}

// The value of a hexadecimal digit, or -1 when the character is not one.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int StrToInt(const String& text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  bool hex = false;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }

  // At least one digit must follow, and nothing but digits up to the end.
  if (i == n) ThrowNotAnInteger(text);

  // The magnitude is kept in 64 bits and checked after every digit, so it never wraps:
  // it stays at most 0xFFFFFFFF * 16 + 15 before the check rejects it.
  std::uint64_t magnitude = 0;
  if (hex) {
    for (; i < n; ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) ThrowNotAnInteger(text);
      magnitude = magnitude * 16 + static_cast<std::uint64_t>(digit);
      if (magnitude > 0xFFFFFFFFu) ThrowNotAnInteger(text);
    }
  } else {
    // 2147483648 is only reachable as the magnitude of the most negative value.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    for (; i < n; ++i) {
      const char c = text[i];
      if (c < '0' || c > '9') ThrowNotAnInteger(text);
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
      if (magnitude > limit) ThrowNotAnInteger(text);
    }
  }

  // Both kinds end as a 32-bit pattern: a hexadecimal value is the pattern itself, and a '-'
  // negates it modulo 2^32. Converting that pattern to int is two's complement in C++20.
  std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  return static_cast<int>(pattern);
}
