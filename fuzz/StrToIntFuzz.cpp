// Fuzzes StrToInt against a second, deliberately plain reading of the same rules: a small
// state machine decides which texts are numbers, and the standard library's own conversions
// work out the value. Any disagreement prints the input and traps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "vcl/SysUtils.h"

namespace {

// Reads each fuzz input twice, once with Reference and once with StrToInt, and compares the
// outcomes. Reference walks the text one character at a time through these states, collecting
// digits without sign or prefix, and converts them only after the text has ended in a state that
// makes a number. StrToInt must then give the same value, or refuse with EConvertError and its
// exact message. Zero is kept apart from Dec because only a first 0 can still become the start of
// 0x.
enum class State { Spaces, Sign, Zero, HexPrefix, Hex, Dec };

bool IsDec(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDec(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsHexMark(char c) { return c == '$' || c == 'x' || c == 'X'; }

// The expected result, or nothing when the text must be refused.
std::optional<int> Reference(const std::string& text) {
  State state = State::Spaces;
  bool negative = false;
  std::string digits;
  for (const char c : text) {
    switch (state) {
      case State::Spaces:
        if (c == ' ') break;
        // At most one sign is taken, since nothing leads back to this state: "+-5" and "- 5" both
        // fail under the Sign rules.
        if (c == '+' || c == '-') {
          negative = c == '-';
          state = State::Sign;
          break;
        }
        // A first character that is neither space nor sign is judged by the Sign rules at once,
        // which makes the sign optional.
        [[fallthrough]];
      case State::Sign:
        if (IsHexMark(c)) {
          state = State::HexPrefix;
        } else if (c == '0') {
          digits = "0";
          state = State::Zero;
        } else if (IsDec(c)) {
          digits = c;
          state = State::Dec;
        } else {
          return std::nullopt;
        }
        break;
      case State::Zero:
        // After a zero only x or X marks hex, so "0$1F" is refused. The zero belonged to the
        // prefix and is dropped.
        if (c == 'x' || c == 'X') {
          digits.clear();
          state = State::HexPrefix;
        } else if (IsDec(c)) {
          digits += c;
          state = State::Dec;
        } else {
          return std::nullopt;
        }
        break;
      case State::HexPrefix:
      case State::Hex:
        if (!IsHex(c)) return std::nullopt;
        digits += c;
        state = State::Hex;
        break;
      case State::Dec:
        if (!IsDec(c)) return std::nullopt;
        digits += c;
        break;
    }
  }
  // Refuses texts that stop too early: empty, only spaces, "-", "$" or "0x".
  if (state != State::Zero && state != State::Hex && state != State::Dec) return std::nullopt;

  // Leading zeros go before the length checks, so "$00000000FF" counts as two digits. All zeros
  // leave a single "0" to convert.
  const std::size_t first = digits.find_first_not_of('0');
  const std::string significant = first == std::string::npos ? "0" : digits.substr(first);
  constexpr long long twoTo31 = 2147483648LL;
  constexpr long long twoTo32 = 4294967296LL;
  if (state == State::Hex) {
    if (significant.size() > 8) return std::nullopt;
    long long pattern = static_cast<long long>(std::stoull(significant, nullptr, 16));
    // Negates as 32-bit two's complement: "-$1" gives 4294967295 here and -1 after the next line.
    // The remainder keeps "-$0" at 0.
    if (negative) pattern = (twoTo32 - pattern) % twoTo32;
    if (pattern >= twoTo31) pattern -= twoTo32;
    return static_cast<int>(pattern);
  }
  // Ten digits fit a long long, so stoll cannot overflow.
  if (significant.size() > 10) return std::nullopt;
  // The sign goes in before the range check: -2147483648 passes, 2147483648 does not.
  const long long value = std::stoll((negative ? "-" : "") + significant);
  if (value < -twoTo31 || value >= twoTo31) return std::nullopt;
  return static_cast<int>(value);
}

[[noreturn]] void Mismatch(const std::string& text, const std::string& what) {
  std::fprintf(stderr, "StrToInt mismatch on \"");
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", c);
    }
  }
  std::fprintf(stderr, "\" (%zu bytes): %s\n", text.size(), what.c_str());
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built with its length, so zero bytes stay part of the text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<int> expected = Reference(text);
  try {
    const int got = StrToInt(text);
    // Mismatch does not return, so *expected below is read only when it holds a value.
    if (!expected) Mismatch(text, "accepted as " + std::to_string(got) + ", should be refused");
    if (got != *expected) {
      Mismatch(text, "gave " + std::to_string(got) + ", should give " + std::to_string(*expected));
    }
  } catch (const EConvertError& e) {
    if (expected) Mismatch(text, "refused, should give " + std::to_string(*expected));
    if (e.Message != "'" + text + "' is not a valid integer value") {
      Mismatch(text, "wrong message: " + e.Message);
    }
  } catch (...) {
    Mismatch(text, "raised something other than EConvertError");
  }
  return 0;
}
