// The hub's message decoder: every message of the protocol read, and what is malformed,
// oversized or out of range refused with its error code.
#include <gtest/gtest.h>

#include <string>

#include "hub/Protocol.h"

namespace {

// The error code DecodeMessage gives for the text, or "" when it decodes to a message. A malformed
// text that got through therefore shows up as "" against the code a case expects.
std::string ErrorOf(const std::string& text) {
  const auto decoded = DecodeMessage(text);
  const auto* error = std::get_if<TDecodeError>(&decoded);
  return error ? error->Code : "";
}

// The text as a message, for tests that expect it to be valid. The failure text, with its std::get
// of the error, is evaluated only when the expectation fails, so it cannot throw on a good
// message. After a failure an empty TMessage is returned, so the test goes on without
// dereferencing null.
TMessage Decoded(const std::string& text) {
  const auto decoded = DecodeMessage(text);
  const auto* m = std::get_if<TMessage>(&decoded);
  EXPECT_NE(m, nullptr) << text << ": " << std::get<TDecodeError>(decoded).Message;
  return m ? *m : TMessage{};
}

// The cases also fix the order of the checks. 5000 opening brackets are no valid JSON, yet they
// give "too-large", so the size is judged before the parse. 4000 brackets, nested 2000 deep, are
// within the size and must come back as "bad-message". The numbers sit just past a bound:
// 2147483648 is one more than a 32-bit int holds, and 18446744073709551615 would become -1 if it
// were merely narrowed.
TEST(HubDecoder, RefusesWhatIsNoMessageOfTheProtocol) {
  const struct {
    std::string text, code;
  } cases[] = {
      {"", "bad-message"},
      {"not json", "bad-message"},
      {"[1,2]", "bad-message"},
      {"{}", "bad-message"},
      {R"({"t":5})", "bad-message"},
      {R"({"t":"fly"})", "bad-message"},
      {R"({"t":"join","code":"ABCDEF"})", "bad-message"},
      {R"({"t":"join","code":"ABCDEF","nick":""})", "bad-nick"},
      {R"({"t":"join","code":"ABCDEF","nick":"   "})", "bad-nick"},
      {R"({"t":"join","code":"ABCDEF","nick":"a\u0007b"})", "bad-nick"},
      {R"({"t":"join","code":"ABCDEF","nick":"a\u0085b"})", "bad-nick"},
      {R"({"t":"join","code":"ABCDEF","nick":"abcdefghijklmnopqrstu"})", "bad-nick"},
      {R"({"t":"join","code":"ABCDEF","nick":7})", "bad-nick"},
      {R"({"t":"join","code":"ABCDE0","nick":"Ann"})", "no-class"},  // 0 is not in the alphabet
      {R"({"t":"join","code":"ABCDEFG","nick":"Ann"})", "no-class"},
      {R"({"t":"hello","token":"ABC","launch":"x"})", "bad-message"},  // upper-case hex
      {R"({"t":"hello","token":"abc","launch":"a b"})", "bad-message"},
      {R"({"t":"act","seq":0,"kind":"run","officers":1,"caught_change":1,"not_caught_change":1})",
       "bad-message"},
      {R"({"t":"act","seq":1.5,"kind":"run","officers":1,"caught_change":1,"not_caught_change":1})",
       "bad-message"},
      {R"({"t":"act","seq":1,"kind":"run","officers":2147483648,"caught_change":1,"not_caught_change":1})",
       "bad-message"},
      {R"({"t":"act","seq":1,"kind":"run","officers":18446744073709551615,"caught_change":1,"not_caught_change":1})",
       "bad-message"},
      {R"({"t":"act","seq":1,"kind":"run","officers":"5","caught_change":1,"not_caught_change":1})",
       "bad-message"},
      {R"({"t":"act","seq":1,"kind":"reset","min":-1,"max":95})", "bad-message"},
      {R"({"t":"act","seq":1,"kind":"reset","min":5,"max":101})", "bad-message"},
      {R"({"t":"act","seq":1,"kind":"jump"})", "bad-message"},
      {R"({"t":"lock","locked":"yes"})", "bad-message"},
      {R"({"t":"remove","seat":0})", "bad-message"},
      {R"({"t":"assign","settings":{"min":5,"max":95,"officers":5,"caught_change":10}})",
       "bad-message"},
      {R"({"t":"assign","settings":{"min":5,"max":95,"officers":5,"caught_change":10,"not_caught_change":5},"spread":{"name":"colour","from":1,"to":2}})",
       "bad-message"},
      {R"({"t":"assign","settings":{"min":5,"max":95,"officers":5,"caught_change":10,"not_caught_change":5},"spread":{"name":"min","from":0,"to":200}})",
       "bad-message"},
      {"{\"t\":\"join\",\"code\":\"ABCDEF\",\"nick\":\"\xff\"}", "bad-message"},  // not UTF-8
      {std::string(5000, '['), "too-large"},
      {R"({"t":"classes","pad":")" + std::string(4100, 'x') + "\"}", "too-large"},
      {std::string(4000, '[') + std::string(4000, ']'), "too-large"},
      {std::string(2000, '[') + std::string(2000, ']'), "bad-message"},
  };
  // EXPECT rather than ASSERT, so one wrong case does not hide the rest. The text is cut to 120
  // characters because some cases are thousands long.
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(c.text), c.code) << c.text.substr(0, 120);
  }
}

TEST(HubDecoder, ReadsEachMessage) {
  TMessage join = Decoded(R"({"t":"join","code":" abcdef ","nick":"Zoë 🦊 Ö"})");
  EXPECT_EQ(join.Kind, TKind::Join);
  // Blanks around the code are dropped and its letters raised, so a code typed carelessly still
  // finds its class.
  EXPECT_EQ(join.Code, "ABCDEF");
  // The nickname keeps its UTF-8 bytes unchanged. The next one has 19 two-byte letters and a
  // four-byte emoji: 19 * 2 + 4 = 42 bytes, but 20 characters, so the limit counts characters.
  EXPECT_EQ(join.Nick, "Zoë 🦊 Ö");
  // 20 characters, many more bytes.
  EXPECT_EQ(Decoded(R"({"t":"join","code":"ABCDEF","nick":"ééééééééééééééééééé🦊"})").Nick.size(),
            42u);

  const TMessage run = Decoded(
      R"({"t":"act","seq":7,"kind":"run","officers":-2147483648,"caught_change":10,"not_caught_change":2147483647})");
  EXPECT_EQ(run.Kind, TKind::Act);
  EXPECT_FALSE(run.Act.Reset);
  EXPECT_EQ(run.Act.Seq, 7);
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would not be
  // an int either.
  EXPECT_EQ(run.Act.A, -2147483647 - 1);
  EXPECT_EQ(run.Act.C, 2147483647);
  const TMessage reset = Decoded(R"({"t":"act","seq":1,"kind":"reset","min":100,"max":0})");
  EXPECT_TRUE(reset.Act.Reset);
  // A reset carries its minimum in A and its maximum in B. A minimum above the maximum is
  // accepted: the range is checked, not the order.
  EXPECT_EQ(reset.Act.A, 100);
  EXPECT_EQ(reset.Act.B, 0);

  const TMessage spread = Decoded(
      R"({"t":"assign","settings":{"min":5,"max":95,"officers":5,"caught_change":10,"not_caught_change":5},"spread":{"name":"officers","from":0,"to":30}})");
  ASSERT_TRUE(spread.Spread.has_value());
  EXPECT_EQ(SettingNames[spread.Spread->Setting], std::string("officers"));
  EXPECT_EQ(spread.Spread->To, 30);
  EXPECT_EQ(spread.Settings, (TSettings{5, 95, 5, 10, 5}));
  // An explicit null counts as no spread, the same as leaving the field out.
  EXPECT_FALSE(Decoded(R"({"t":"assign","settings":{"min":5,"max":95,"officers":5,"caught_change":10,"not_caught_change":5},"spread":null})")
                   .Spread.has_value());
  EXPECT_TRUE(Decoded(R"({"t":"pause","paused":true})").Flag);
  EXPECT_EQ(Decoded(R"({"t":"remove","seat":3})").Seat, 3);
  // Any such key decodes; whether it is the right one is for the sessions to decide.
  EXPECT_EQ(Decoded(R"({"t":"teacher","key":"k"})").Key, "k");
  // Fields the protocol does not name are left alone.
  EXPECT_EQ(Decoded(R"({"t":"classes","later":[1,2,3]})").Kind, TKind::Classes);
}

TEST(HubDecoder, CodesAreCanonicalOnlyInTheAlphabet) {
  EXPECT_EQ(CanonicalCode("k7m2qx"), "K7M2QX");
  for (const char* bad : {"K7M2Q0", "K7M2QO", "K7M2Q1", "K7M2QI", "K7M2QL", "K7M2Q", "K7M2QXX",
                          "K7M 2Q"}) {
    EXPECT_FALSE(CanonicalCode(bad)) << bad;
  }
}

}  // namespace
