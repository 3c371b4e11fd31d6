// Wrapping the quoted part of a message in balanced Unicode isolates.
#include "BidiText.h"

#include <string_view>
#include <vector>

namespace {

constexpr std::string_view FirstStrongIsolate = "\xE2\x81\xA8";     // U+2068
constexpr std::string_view PopDirectionalIsolate = "\xE2\x81\xA9";  // U+2069

// The UTF-8 of the characters that start an isolate (U+2066 LRI, U+2067 RLI, U+2068 FSI),
// that end one (U+2069 PDI), and that end a paragraph, where every isolate and embedding
// ends anyway (U+000A, U+000D, U+001C..U+001E, U+0085, U+2029).
bool StartsIsolate(std::string_view s, std::size_t i) {
  return s.substr(i, 2) == "\xE2\x81" && i + 2 < s.size() &&
         (s[i + 2] == '\xA6' || s[i + 2] == '\xA7' || s[i + 2] == '\xA8');
}
bool EndsIsolate(std::string_view s, std::size_t i) { return s.substr(i, 3) == "\xE2\x81\xA9"; }
std::size_t ParagraphSeparatorLength(std::string_view s, std::size_t i) {
  const char c = s[i];
  if (c == '\n' || c == '\r' || c == '\x1C' || c == '\x1D' || c == '\x1E') return 1;
  if (s.substr(i, 2) == "\xC2\x85") return 2;
  if (s.substr(i, 3) == "\xE2\x80\xA9") return 3;
  return 0;
}

String Repeat(std::string_view s, int times) {
  String out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

// One paragraph's piece of the quoted text, in isolates that its own cannot unbalance: an
// unmatched U+2069 in it closes one of the extra isolates in front, and one it leaves
// open is closed by an extra U+2069 behind.
String IsolateParagraph(std::string_view piece) {
  int open = 0;       // isolates the piece has opened and not yet closed
  int unmatched = 0;  // U+2069 with no isolate of the piece's own to close
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (StartsIsolate(piece, i)) {
      ++open;
    } else if (EndsIsolate(piece, i)) {
      if (open > 0) {
        --open;
      } else {
        ++unmatched;
      }
    }
  }
  return Repeat(FirstStrongIsolate, unmatched + 1) + String(piece) +
         Repeat(PopDirectionalIsolate, open + 1);
}

}  // namespace

String BoundQuotedText(const String& message) {
  const std::size_t first = message.find('\'');
  const std::size_t last = message.rfind('\'');
  if (first == String::npos || first == last) return message;
  // The byte offsets where the quoted text's characters start (UTF-8 lead bytes).
  std::vector<std::size_t> starts;
  for (std::size_t i = first + 1; i < last; ++i) {
    if ((static_cast<unsigned char>(message[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  if (starts.size() <= MaxQuotedInBox) return message;
  const std::size_t keep = (MaxQuotedInBox - 1) / 2;  // characters kept at each end
  const std::size_t headEnd = starts[keep];
  const std::size_t tailStart = starts[starts.size() - keep];
  return message.substr(0, headEnd) + "\xE2\x80\xA6" + message.substr(tailStart);
}

String IsolateQuotedText(const String& message) {
  const std::size_t first = message.find('\'');
  const std::size_t last = message.rfind('\'');
  if (first == String::npos || first == last) return message;

  const std::string_view quoted = std::string_view(message).substr(first + 1, last - first - 1);
  String out = message.substr(0, first + 1);
  std::size_t start = 0;
  for (std::size_t i = 0; i < quoted.size();) {
    if (const std::size_t n = ParagraphSeparatorLength(quoted, i)) {
      out += IsolateParagraph(quoted.substr(start, i - start));
      out += quoted.substr(i, n);
      i += n;
      start = i;
    } else {
      ++i;
    }
  }
  out += IsolateParagraph(quoted.substr(start));
  out += message.substr(last);
  return out;
}
