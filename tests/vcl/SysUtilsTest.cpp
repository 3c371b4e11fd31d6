// Text-to-integer conversion: the texts it takes with their values, and the texts it refuses.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "vcl/SysUtils.h"

namespace {

using namespace std::string_literals;

// One row of the accepting table: the text handed to StrToInt and the int it must give. The lists
// below feed their rows to the one GivesTheValue body, so a new case is only a new row in the list
// whose rule it shows.
struct Accepted {
  String text;
  int value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Accepted; without it a failing row would be printed as raw bytes.
void PrintTo(const Accepted& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " -> " << c.value;
}

class StrToIntAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(StrToIntAccepts, GivesTheValue) {
  const Accepted& c = GetParam();
  // Nothing is caught here: a refusal raised by StrToInt fails that row alone, and the other rows
  // still run.
  EXPECT_EQ(StrToInt(c.text), c.value);
}

// Leading zeros neither switch to octal nor count against a length: "007" is 7, and the long run
// of zeros before 42 changes nothing.
INSTANTIATE_TEST_SUITE_P(Decimal, StrToIntAccepts,
                         ::testing::Values(Accepted{"0", 0}, Accepted{"5", 5},
                                           Accepted{"1234567890", 1234567890}, Accepted{"05", 5},
                                           Accepted{"007", 7},
                                           Accepted{"000000000000000000000042", 42},
                                           Accepted{"+0", 0}, Accepted{"-0", 0},
                                           Accepted{"+42", 42}, Accepted{"-42", -42}));

// Spaces are skipped before the sign, and the prefix comes after it: "  -X7fffffff" drops two
// spaces, takes the minus, reads 2147483647 and gives -2147483647.
INSTANTIATE_TEST_SUITE_P(LeadingSpaces, StrToIntAccepts,
                         ::testing::Values(Accepted{" 7", 7}, Accepted{"   -12", -12},
                                           Accepted{"  +3", 3}, Accepted{" $10", 16},
                                           Accepted{"  -X7fffffff", -INT_MAX}));

// The range is lopsided: -2147483648 fits while 2147483648 does not, so the digits cannot simply
// be gathered in a positive int and negated afterwards. The limit is on the value, not the digit
// count: "0002147483647" has thirteen digits and passes.
INSTANTIATE_TEST_SUITE_P(
    DecimalLimits, StrToIntAccepts,
    ::testing::Values(Accepted{"2147483647", INT_MAX}, Accepted{"+2147483647", INT_MAX},
                      Accepted{"0002147483647", INT_MAX}, Accepted{"-2147483647", -INT_MAX},
                      Accepted{"-2147483648", INT_MIN}, Accepted{"-0002147483648", INT_MIN}));

INSTANTIATE_TEST_SUITE_P(HexPrefixesAndCase, StrToIntAccepts,
                         ::testing::Values(Accepted{"$A", 10}, Accepted{"$a", 10},
                                           Accepted{"xff", 255}, Accepted{"XfF", 255},
                                           Accepted{"0x1f", 31}, Accepted{"0X1F", 31},
                                           Accepted{"$0", 0}, Accepted{"0x0", 0},
                                           Accepted{"$000000000FF", 255}, Accepted{"+x10", 16},
                                           Accepted{"$7FFFFFFF", INT_MAX},
                                           Accepted{"0x7FFFFFFF", INT_MAX}));

// Eight digits with the top bit set are a negative 32-bit pattern.
INSTANTIATE_TEST_SUITE_P(HexTopBitSet, StrToIntAccepts,
                         ::testing::Values(Accepted{"$80000000", INT_MIN},
                                           Accepted{"$FFFFFFFF", -1}, Accepted{"+$ffffffff", -1},
                                           Accepted{"$DEADBEEF", -559038737},
                                           Accepted{"0x00000000FFFFFFFF", -1},
                                           Accepted{"X80000001", INT_MIN + 1}));

// A '-' negates the pattern modulo 2^32.
INSTANTIATE_TEST_SUITE_P(NegatedHex, StrToIntAccepts,
                         ::testing::Values(Accepted{"-$1", -1}, Accepted{"-0x10", -16},
                                           Accepted{"-$0", 0}, Accepted{"-$FFFFFFFF", 1},
                                           Accepted{"-$80000000", INT_MIN},
                                           Accepted{"-$7FFFFFFF", -INT_MAX},
                                           Accepted{"-x80000001", INT_MAX}));

// The parameter is the bare text, since the expected message follows from it.
class StrToIntRefuses : public ::testing::TestWithParam<String> {};

TEST_P(StrToIntRefuses, RaisesEConvertErrorNamingTheText) {
  const String& text = GetParam();
  // Built from the whole text, so a message that trimmed spaces or stopped at a NUL would not
  // match.
  const String expected = "'" + text + "' is not a valid integer value";
  try {
    const int value = StrToInt(text);
    ADD_FAILURE() << "accepted, giving " << value;
  } catch (const Exception& e) {
    // Catching the base class by reference keeps the raised object's own type, so a wrong class
    // gets its own failure and the message is still compared.
    EXPECT_NE(dynamic_cast<const EConvertError*>(&e), nullptr) << "not an EConvertError";
    EXPECT_EQ(e.Message, expected);
  } catch (...) {
    ADD_FAILURE() << "raised something that is not an Exception";
  }
}

// At least one digit must follow the sign and prefix; the 0 of "0x" belongs to the prefix and does
// not count as a number.
INSTANTIATE_TEST_SUITE_P(NoNumber, StrToIntRefuses,
                         ::testing::Values(""s, " "s, "    "s, "+"s, "-"s, "  -"s, "$"s, "x"s, "X"s,
                                           "0x"s, "0X"s, "-x"s, "+$"s, " -0x"s));

// Only the space character is skipped, and only at the front. The C library's strtol would also
// skip the tab in "\t5".
INSTANTIATE_TEST_SUITE_P(OnlySpacesBeforeTheSign, StrToIntRefuses,
                         ::testing::Values("\t5"s, "\n5"s, "\r5"s, "- 5"s, "+ 5"s, "$ 5"s,
                                           "0x 5"s));

// One sign at most, then one prefix at most, in that order: "$-1" has them reversed, and in "00x1"
// the x comes too late to form a prefix.
INSTANTIATE_TEST_SUITE_P(SignsAndPrefixes, StrToIntRefuses,
                         ::testing::Values("--5"s, "+-5"s, "-+5"s, "++5"s, "5-"s, "$-1"s, "0x-1"s,
                                           "$$1"s, "0xx1"s, "x0x1"s, "00x1"s, "0$1"s, "1x2"s,
                                           "$0x1"s));

// The whole text must be used up: "12 " fails though " 7" passes, and "A" is no number without a
// hex prefix.
INSTANTIATE_TEST_SUITE_P(StrayCharacters, StrToIntRefuses,
                         ::testing::Values("12 "s, "5\t"s, "1 2"s, "abc"s, "12a"s, "a12"s, "1,000"s,
                                           "1.0"s, "1e3"s, "A"s, "$G"s, "0x1g"s, "xFFz"s));

// Overflow must be noticed, not wrapped: 4294967297 is 2^32 + 1 and would come out as 1 in 32
// bits, as 18446744073709551617 would in 64. 4294967295 is refused although "$FFFFFFFF" gives -1.
INSTANTIATE_TEST_SUITE_P(DecimalOutOfRange, StrToIntRefuses,
                         ::testing::Values("2147483648"s, "+2147483648"s, "-2147483649"s,
                                           "4294967295"s, "4294967297"s, "-4294967296"s,
                                           "18446744073709551617"s, "99999999999999999999999999"s));

// Past leading zeros, eight hex digits are the most: "$100000000" is 2^32, whose low 32 bits are
// 0.
INSTANTIATE_TEST_SUITE_P(HexTooWide, StrToIntRefuses,
                         ::testing::Values("$100000000"s, "-$100000000"s, "0x1FFFFFFFF"s,
                                           "$10000000000000001"s, "xFFFFFFFFFFFFFFFFF"s));

// The split literals matter: a hex escape swallows every hex digit after it, and "\0" followed by
// 2 would become one octal escape. The s suffix keeps the NULs, which a plain C string would end
// at.
INSTANTIATE_TEST_SUITE_P(NonAsciiAndNul, StrToIntRefuses,
                         ::testing::Values("\xEF\xBC\x95"s,  // fullwidth digit five
                                           "\xC2\xA0"
                                           "5"s,              // no-break space before 5
                                           "5\xC2\xA0"s,      // no-break space after 5
                                           "\xD9\xA3"s,       // Arabic-Indic digit three
                                           "$\xC3\xA9"s,      // e with acute accent
                                           "\x80"s, "\xFF"s,  // stray bytes
                                           "1\0"
                                           "2"s,
                                           "\0"
                                           "1"s,
                                           "1\0"s, "\0"s));

// The message format, spelled out in full rather than built the way the table builds it.
TEST(StrToIntMessage, QuotesTheTextAsGiven) {
  // The last row shows that spaces skipped in reading still appear in the message.
  const std::pair<String, String> cases[] = {
      {"", "'' is not a valid integer value"},
      {"abc", "'abc' is not a valid integer value"},
      {"12 ", "'12 ' is not a valid integer value"},
      {"  - 5", "'  - 5' is not a valid integer value"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, message);
      // This compares up to the first NUL only, which is enough because no row here holds one.
      EXPECT_STREQ(e.what(), message.c_str());
    }
  }
}

}  // namespace
