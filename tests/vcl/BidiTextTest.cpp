// The quoted part of a message is isolated so that direction controls typed by the user
// cannot reorder the program's own words.
#include <gtest/gtest.h>

#include <string>

#include "vcl/BidiText.h"

namespace {

const std::string FSI = "\xE2\x81\xA8", PDI = "\xE2\x81\xA9", LRI = "\xE2\x81\xA6",
                  RLI = "\xE2\x81\xA7", RLO = "\xE2\x80\xAE", PDF = "\xE2\x80\xAC";

std::string WithoutInsertedIsolates(std::string shown, const std::string& message) {
  // Removes isolates one by one until the message is left; fails when it cannot be.
  for (std::size_t i = 0; i < shown.size() && shown != message;) {
    const bool isolate = shown.compare(i, 3, FSI) == 0 || shown.compare(i, 3, PDI) == 0;
    if (isolate && message.compare(0, i, shown, 0, i) == 0 &&
        message.compare(i, 3, shown, i, 3) != 0) {
      shown.erase(i, 3);
    } else {
      ++i;
    }
  }
  return shown;
}

// Where a paragraph ends (the separators the hostile texts below use).
bool ParagraphEndsAt(const std::string& s, std::size_t i) {
  return s[i] == '\n' || s[i] == '\r' || s.compare(i, 2, "\xC2\x85") == 0 ||
         s.compare(i, 3, "\xE2\x80\xA9") == 0;
}

// Walks the isolates of each paragraph as the bidi algorithm matches them. The program's
// words (after the last apostrophe) must stand outside every isolate, and the isolate
// opened right after the first apostrophe must stay open until the last one.
::testing::AssertionResult ProgramWordsOutsideIsolates(const std::string& shown) {
  const std::size_t first = shown.find('\''), last = shown.rfind('\'');
  int depth = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (ParagraphEndsAt(shown, i)) {
      depth = 0;
    } else if (shown.compare(i, 3, FSI) == 0 || shown.compare(i, 3, LRI) == 0 ||
               shown.compare(i, 3, RLI) == 0) {
      ++depth;
    } else if (shown.compare(i, 3, PDI) == 0 && depth > 0) {
      --depth;
      // Only the last PDI before the closing apostrophe, or before a paragraph's end,
      // may close the outermost isolate of a paragraph's piece.
      const bool atEnd = i + 3 == last || ParagraphEndsAt(shown, i + 3);
      if (depth == 0 && i > first && i < last && !atEnd) {
        return ::testing::AssertionFailure() << "the quoted text closes its isolate at " << i;
      }
    }
    if (i == last && depth != 0) {
      return ::testing::AssertionFailure() << depth << " isolates still open at the quote";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(IsolateQuotedText, WrapsTheQuotedTextOnly) {
  struct Case {
    std::string message, shown;
  };
  const Case cases[] = {
      {"no quotes at all.", "no quotes at all."},
      {"Quibro's only one.", "Quibro's only one."},
      {"'' is not a valid integer value.", "'" + FSI + PDI + "' is not a valid integer value."},
      {"'abc' is not a valid integer value.",
       "'" + FSI + "abc" + PDI + "' is not a valid integer value."},
      {"'" + RLO + "5 officers' is not a valid integer value.",
       "'" + FSI + RLO + "5 officers" + PDI + "' is not a valid integer value."},
      {"'it's' x", "'" + FSI + "it's" + PDI + "' x"},
      // A closing isolate of its own cannot close ours; one left open is closed for it.
      {"'a" + PDI + RLO + "b' x", "'" + FSI + FSI + "a" + PDI + RLO + "b" + PDI + "' x"},
      {"'" + LRI + "a' x", "'" + FSI + LRI + "a" + PDI + PDI + "' x"},
      // Each paragraph of it is isolated apart: a new line ends every isolate.
      {"'a\n" + RLO + "b' x", "'" + FSI + "a" + PDI + "\n" + FSI + RLO + "b" + PDI + "' x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsolateQuotedText(c.message), c.shown) << c.message;
  }
}

TEST(IsolateQuotedText, NothingTheUserTypesLetsTheProgramsWordsIntoAnIsolate) {
  const std::string hostile[] = {
      RLO,
      PDI,
      PDI + PDI + PDI + RLO,
      LRI + LRI + RLI,
      FSI + "x" + PDI + PDI + RLO + "y",
      RLO + PDF + PDF + PDI,
      "a\n" + PDI + RLO + "\r\n" + LRI,
      "'" + PDI + "'" + RLO + "'",
      "\xC2\x85" + PDI + RLO + "\xE2\x80\xA9" + PDI,
  };
  for (const std::string& text : hostile) {
    const std::string message = "'" + text + "' is not a valid integer value.";
    const std::string shown = IsolateQuotedText(message);
    EXPECT_TRUE(ProgramWordsOutsideIsolates(shown)) << shown;
    EXPECT_EQ(WithoutInsertedIsolates(shown, message), message) << shown;
  }
}

}  // namespace
