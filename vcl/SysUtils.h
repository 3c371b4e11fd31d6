// The platform's exception classes, text-to-integer conversion and text helpers.
#pragma once
#include <exception>
#include <string>
#include <utility>

// Texts are UTF-8 in std::string.
using String = std::string;

// The base of every failure the program reports: it carries a message for the error box.
class Exception : public std::exception {
 public:
  explicit Exception(String message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  String Message;
};

// Raised when a text is not a valid number.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Converts a text to a signed 32-bit integer:
//  - leading space characters (only ' ', not tabs) are skipped;
//  - an optional '+' or '-' follows;
//  - then a decimal number, or a hexadecimal one introduced by "$", "x", "X", "0x" or "0X";
//  - the number must run to the end of the text (a trailing space fails);
//  - a decimal value must fit in -2147483648 .. 2147483647;
//  - a hexadecimal value must fit in 32 bits (leading zeros do not count) and is taken as a
//    32-bit pattern, so 8 digits with the top bit set are negative; a '-' negates the pattern;
//  - an empty text, spaces only, a lone sign or a prefix without digits fail.
// Failure raises EConvertError("'<text as given>' is not a valid integer value").
int StrToInt(const String& text);

// The text with its capital letters in lower case: ASCII, Latin-1, Latin Extended-A, Greek
// and Cyrillic capitals map to their small letters; everything else, and any byte that is
// not part of valid UTF-8, is kept as it is.
String AnsiLowerCase(const String& text);

// Appends one code point (at most 0x10FFFF, no surrogate) as UTF-8.
void AppendUtf8(String& out, char32_t code);
