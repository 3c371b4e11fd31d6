// Decoding the pages' messages with nlohmann-json: every field's type and range checked here,
// so that the layers above see only messages they may act on.
#include "Protocol.h"

#include <limits>

using nlohmann::json;

namespace {

// Turns one received text into a TMessage or a TDecodeError. DecodeMessage checks the size, parses
// the JSON and calls Decode, which chooses by "t" which fields to read and fetches them through
// the small typed readers. A reader that finds something wrong throws TBad with the code and
// message for the page, and DecodeMessage turns that into its return value. Fields that a message
// type does not use are ignored, and the TMessage members it does not fill keep their defaults.
struct TBad {
  std::string Code, Message;
};

// The result refers into the parsed document, which DecodeMessage keeps alive until decoding is
// done. Callers check first that they hold an object.
const json& Field(const json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end()) throw TBad{"bad-message", std::string("missing \"") + name + "\""};
  return *it;
}

// Both bounds are included. high must not be negative, because it is cast to unsigned for the
// comparison below; the callers pass 100 or the largest 32-bit value.
std::int64_t Integer(const json& object, const char* name, std::int64_t low, std::int64_t high) {
  const json& v = Field(object, name);
  // True for signed and unsigned integers alike, but not for a number written as 5.0, which is
  // refused.
  if (!v.is_number_integer()) throw TBad{"bad-message", std::string(name) + " is no integer"};
  // A JSON integer above 2^63 is read as unsigned: out of every range here.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) {
    throw TBad{"bad-message", std::string(name) + " is out of range"};
  }
  // An unsigned value is at most high by now, so it fits the signed type unchanged.
  const auto n = v.get<std::int64_t>();
  if (n < low || n > high) throw TBad{"bad-message", std::string(name) + " is out of range"};
  return n;
}

std::int32_t Int32(const json& object, const char* name) {
  return static_cast<std::int32_t>(Integer(object, name, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));
}

bool Boolean(const json& object, const char* name) {
  const json& v = Field(object, name);
  if (!v.is_boolean()) throw TBad{"bad-message", std::string(name) + " is no true or false"};
  return v.get<bool>();
}

// A string of at most maxBytes bytes, each in allowed (when given).
std::string Text(const json& object, const char* name, std::size_t maxBytes,
                 std::string_view allowed = {}) {
  const json& v = Field(object, name);
  if (!v.is_string()) throw TBad{"bad-message", std::string(name) + " is no string"};
  std::string s = v.get<std::string>();
  // The limit counts bytes, not characters, and an empty string is refused for every field read
  // this way.
  if (s.empty() || s.size() > maxBytes) {
    throw TBad{"bad-message", std::string(name) + " has a wrong length"};
  }
  if (!allowed.empty() && s.find_first_not_of(allowed) != std::string::npos) {
    throw TBad{"bad-message", std::string(name) + " has a character it may not have"};
  }
  return s;
}

// A nickname: valid UTF-8 (the parser made sure), 1 to 20 code points, no control
// characters, not only spaces.
std::string Nick(const json& object) {
  const json& v = Field(object, "nick");
  if (!v.is_string()) throw TBad{"bad-nick", "the nickname is no text"};
  const std::string s = v.get<std::string>();
  std::size_t chars = 0;
  bool visible = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte letter
    // such as C3 A9 adds one character.
    if ((c & 0xC0) != 0x80) ++chars;
    if (c < 0x20 || c == 0x7F) throw TBad{"bad-nick", "the nickname has a control character"};
    // U+0080..U+009F (C1 controls) are 0xC2 0x80..0x9F in UTF-8.
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) {
      throw TBad{"bad-nick", "the nickname has a control character"};
    }
    if (c != ' ') visible = true;
  }
  // An empty nickname fails here too, since nothing has set visible.
  if (!visible || chars > MaxNickChars) {
    throw TBad{"bad-nick", "a nickname has 1 to 20 characters"};
  }
  return s;
}

constexpr std::string_view HexDigits = "0123456789abcdef";
constexpr std::string_view LaunchChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

TSettings Settings(const json& object) {
  const json& s = Field(object, "settings");
  if (!s.is_object()) throw TBad{"bad-message", "settings is no object"};
  TSettings out;
  // The track bars' range; the fields take any integer the window's StrToInt takes.
  out.Min = static_cast<std::int32_t>(Integer(s, "min", 0, 100));
  out.Max = static_cast<std::int32_t>(Integer(s, "max", 0, 100));
  out.Officers = Int32(s, "officers");
  out.CaughtChange = Int32(s, "caught_change");
  out.NotCaughtChange = Int32(s, "not_caught_change");
  return out;
}

TMessage Decode(const json& m) {
  if (!m.is_object()) throw TBad{"bad-message", "a message is one JSON object"};
  const std::string type = Text(m, "t", 16);
  TMessage out;
  if (type == "join") {
    out.Kind = TKind::Join;
    // The limit of 32 leaves room for spaces around the six characters. A text that cannot be a
    // code is answered with no-class, not with bad-message.
    const auto code = CanonicalCode(Text(m, "code", 32));
    if (!code) throw TBad{"no-class", "there is no class with this code"};
    out.Code = *code;
    out.Nick = Nick(m);
  } else if (type == "hello") {
    out.Kind = TKind::Hello;
    out.Token = Text(m, "token", 64, HexDigits);
    out.Launch = Text(m, "launch", 64, LaunchChars);
  } else if (type == "act") {
    out.Kind = TKind::Act;
    // Starts at 1, so the default 0 in TAct cannot come from a page.
    out.Act.Seq = Integer(m, "seq", 1, std::numeric_limits<std::int32_t>::max());
    const std::string kind = Text(m, "kind", 8);
    // A, B and C change meaning with the kind: a reset fills A and B and leaves C at 0, while a
    // run fills all three and leaves Reset false.
    if (kind == "reset") {
      out.Act.Reset = true;
      out.Act.A = static_cast<std::int32_t>(Integer(m, "min", 0, 100));
      out.Act.B = static_cast<std::int32_t>(Integer(m, "max", 0, 100));
    } else if (kind == "run") {
      out.Act.A = Int32(m, "officers");
      out.Act.B = Int32(m, "caught_change");
      out.Act.C = Int32(m, "not_caught_change");
    } else {
      throw TBad{"bad-message", "an act is a reset or a run"};
    }
  } else if (type == "teacher") {
    out.Kind = TKind::Teacher;
    out.Key = Text(m, "key", 128);
  } else if (type == "classes") {
    out.Kind = TKind::Classes;
  } else if (type == "start") {
    out.Kind = TKind::Start;
  } else if (type == "open") {
    out.Kind = TKind::Open;
    const auto code = CanonicalCode(Text(m, "code", 32));
    if (!code) throw TBad{"no-class", "there is no class with this code"};
    out.Code = *code;
  } else if (type == "lock" || type == "pause") {
    // Both types share Flag, so Kind has to be read with it.
    out.Kind = type == "lock" ? TKind::Lock : TKind::Pause;
    out.Flag = Boolean(m, type == "lock" ? "locked" : "paused");
  } else if (type == "end") {
    out.Kind = TKind::End;
  } else if (type == "remove") {
    out.Kind = TKind::Remove;
    out.Seat = Integer(m, "seat", 1, std::numeric_limits<std::int32_t>::max());
  } else if (type == "assign") {
    out.Kind = TKind::Assign;
    out.Settings = Settings(m);
    // A missing spread and a null one mean the same: Spread stays empty. contains must come first,
    // because reading an absent key of a const object with [] is not allowed.
    if (m.contains("spread") && !m["spread"].is_null()) {
      const json& s = m["spread"];
      if (!s.is_object()) throw TBad{"bad-message", "spread is no object"};
      const std::string name = Text(s, "name", 32);
      TSpread spread;
      // Marks "not found yet". The type's own default of 0 would pass for "min".
      spread.Setting = -1;
      for (int k = 0; k < 5; ++k) {
        if (name == SettingNames[k]) spread.Setting = k;
      }
      if (spread.Setting < 0) throw TBad{"bad-message", "spread names no setting"};
      // Settings 0 and 1, min and max, keep the bars' range of 0 to 100. A spread of "max" to 120
      // is refused, while "officers" to 120 passes as a plain 32-bit value. From may be larger
      // than To.
      const bool bar = spread.Setting < 2;
      spread.From = bar ? static_cast<std::int32_t>(Integer(s, "from", 0, 100)) : Int32(s, "from");
      spread.To = bar ? static_cast<std::int32_t>(Integer(s, "to", 0, 100)) : Int32(s, "to");
      out.Spread = spread;
    }
  } else {
    throw TBad{"bad-message", "unknown message type"};
  }
  return out;
}

}  // namespace

// k must be 0 to 4 and is not checked. The order here has to match SettingNames, since
// SettingsJson and the spread pair a name with a field by index alone. The reference is valid as
// long as s is.
std::int32_t& SettingByIndex(TSettings& s, int k) {
  std::int32_t* fields[5] = {&s.Min, &s.Max, &s.Officers, &s.CaughtChange, &s.NotCaughtChange};
  return *fields[k];
}

// The cast lets both overloads share one table. The field is only read and returned as a copy, so
// a const s is left unchanged.
std::int32_t SettingByIndex(const TSettings& s, int k) {
  return SettingByIndex(const_cast<TSettings&>(s), k);
}

json SettingsJson(const TSettings& s) {
  json out = json::object();
  for (int k = 0; k < 5; ++k) out[SettingNames[k]] = SettingByIndex(s, k);
  return out;
}

std::variant<TMessage, TDecodeError> DecodeMessage(std::string_view text) {
  // Comes before the parser, so an oversized text is never parsed. Exactly 4096 bytes still pass.
  if (text.size() > MaxMessageBytes) return TDecodeError{"too-large", "a message is at most 4 KiB"};
  // No exceptions from the parser; depth is bounded by the size.
  const json m = json::parse(text.begin(), text.end(), nullptr, false);
  if (m.is_discarded()) return TDecodeError{"bad-message", "not JSON"};
  try {
    return Decode(m);
  } catch (const TBad& bad) {
    return TDecodeError{bad.Code, bad.Message};
  } catch (const json::exception&) {
    // Catches what the JSON library itself throws during decoding, so that it too becomes an
    // answer to the page.
    return TDecodeError{"bad-message", "a field has the wrong type"};
  }
}

std::string ErrorText(const std::string& code, const std::string& message) {
  // dump escapes the message, which may hold quotes of its own, as in: missing "t".
  return json{{"t", "error"}, {"code", code}, {"message", message}}.dump();
}

// Trims spaces and tabs, then wants exactly six characters: " abc234 " becomes "ABC234". "ABC230"
// gives nothing, because 0 is not in the alphabet. Whether such a class exists is not asked here.
std::optional<std::string> CanonicalCode(std::string_view typed) {
  while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
  if (typed.size() != CodeLength) return std::nullopt;
  std::string code;
  for (char c : typed) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (CodeAlphabet.find(c) == std::string_view::npos) return std::nullopt;
    code += c;
  }
  return code;
}
