// Fuzzes deterrence-hub's message decoder with any text. Every input gives a message or an
// error; a message keeps the rules the layers above rely on (a canonical code, a nickname of
// 1 to 20 characters with no control character, tokens and launches of their characters,
// a seq from 1, the track bars' range); an error has a code. A broken rule prints and traps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "hub/Protocol.h"

namespace {

void Check(bool ok, const char* rule) {
  if (ok) return;
  std::fprintf(stderr, "broken rule: %s\n", rule);
  __builtin_trap();
}

std::size_t CodePoints(const std::string& s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto decoded = DecodeMessage(text);
  if (const auto* error = std::get_if<TDecodeError>(&decoded)) {
    Check(!error->Code.empty(), "an error has a code");
    Check(size <= MaxMessageBytes || error->Code == "too-large", "oversized is too-large");
    // The reply to it is itself JSON.
    Check(!nlohmann::json::parse(ErrorText(error->Code, error->Message), nullptr, false)
               .is_discarded(),
          "the error's reply is JSON");
    return 0;
  }
  Check(size <= MaxMessageBytes, "no message over the limit");
  const TMessage& m = std::get<TMessage>(decoded);
  switch (m.Kind) {
    case TKind::Join:
      Check(CanonicalCode(m.Code) == m.Code, "a join's code is canonical");
      Check(!m.Nick.empty() && CodePoints(m.Nick) <= MaxNickChars, "a nickname's length");
      for (const char c : m.Nick) {
        Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "no control character");
      }
      break;
    case TKind::Open:
      Check(CanonicalCode(m.Code) == m.Code, "an open's code is canonical");
      break;
    case TKind::Hello:
      Check(!m.Token.empty() && m.Token.size() <= 64, "a token's length");
      Check(m.Token.find_first_not_of("0123456789abcdef") == std::string::npos, "a token's hex");
      Check(!m.Launch.empty() && m.Launch.size() <= 64, "a launch's length");
      break;
    case TKind::Act:
      Check(m.Act.Seq >= 1, "a seq from 1");
      if (m.Act.Reset) {
        Check(m.Act.A >= 0 && m.Act.A <= 100 && m.Act.B >= 0 && m.Act.B <= 100,
              "a reset in the track bars' range");
      }
      break;
    case TKind::Remove:
      Check(m.Seat >= 1, "a seat from 1");
      break;
    case TKind::Assign:
      Check(m.Settings.Min >= 0 && m.Settings.Min <= 100 && m.Settings.Max >= 0 &&
                m.Settings.Max <= 100,
            "assigned min and max in range");
      if (m.Spread) Check(m.Spread->Setting >= 0 && m.Spread->Setting < 5, "a spread's setting");
      break;
    default:
      break;
  }
  return 0;
}
