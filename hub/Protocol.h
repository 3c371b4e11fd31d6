// The hub's messages (PROTOCOL.md): a received text decoded into one checked message, or the
// error that the page is sent back. Nothing else in the hub reads a page's JSON.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

// A message larger than this closes its connection.
constexpr std::size_t MaxMessageBytes = 4096;
// A nickname: 1 to 20 characters (code points), no control characters.
constexpr std::size_t MaxNickChars = 20;
// A class code: 6 characters from this alphabet (no 0/O, 1/I/L look-alikes).
constexpr std::string_view CodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
constexpr std::size_t CodeLength = 6;

// The five values a page's window is played with.
struct TSettings {
  std::int32_t Min = 5, Max = 95, Officers = 5, CaughtChange = 10, NotCaughtChange = 5;
  friend bool operator==(const TSettings&, const TSettings&) = default;
};
// The settings' names as the messages and the CSV write them, in the window's order.
constexpr const char* SettingNames[5] = {"min", "max", "officers", "caught_change",
                                         "not_caught_change"};
std::int32_t& SettingByIndex(TSettings& s, int k);
std::int32_t SettingByIndex(const TSettings& s, int k);
nlohmann::json SettingsJson(const TSettings& s);

// One setting spread across the seats, from From (the first seat) to To (the last).
struct TSpread {
  int Setting = 0;  // index into SettingNames
  std::int32_t From = 0, To = 0;
};

enum class TKind {
  Join, Hello, Act,                                               // a student's page
  Teacher, Classes, Start, Open, Lock, Pause, End, Remove, Assign  // the teacher's page
};

// What a student clicked: Reset with the track bars' positions, or Run with the fields' values.
struct TAct {
  std::int64_t Seq = 0;  // 1, 2, ... per page launch
  bool Reset = false;
  std::int32_t A = 0, B = 0, C = 0;  // reset: min, max; run: officers, caught, not caught change
};

struct TMessage {
  TKind Kind = TKind::Classes;
  std::string Code, Nick, Token, Launch, Key;
  TAct Act;
  bool Flag = false;      // lock's locked, pause's paused
  std::int64_t Seat = 0;  // remove
  TSettings Settings;     // assign
  std::optional<TSpread> Spread;
};

struct TDecodeError {
  std::string Code;  // "bad-message", "bad-nick", ...
  std::string Message;
};

// The text as one message of the protocol, or why it is none. Never throws.
std::variant<TMessage, TDecodeError> DecodeMessage(std::string_view text);

// {"t":"error","code":…,"message":…}
std::string ErrorText(const std::string& code, const std::string& message);

// A code as a student may type it (lower case, spaces around) made canonical, or nothing when
// it cannot be one.
std::optional<std::string> CanonicalCode(std::string_view typed);
