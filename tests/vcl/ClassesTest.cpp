// Properties: what their change hooks are told, and by whom.
#include <gtest/gtest.h>

#include "vcl/Classes.h"

namespace {

TEST(Property, AssigningAnotherPropertyCopiesTheValueAndNotTheHook) {
  int toldA = 0, toldB = 0;
  TProperty<int> a(1, [&] { ++toldA; });
  TProperty<int> b(2, [&] { ++toldB; });

  b = a;
  EXPECT_EQ(b(), 1);
  EXPECT_EQ(toldB, 1);  // b's owner hears of b's new value
  EXPECT_EQ(toldA, 0);

  // Afterwards each property still tells only its own owner.
  b = 7;
  a = 9;
  EXPECT_EQ(toldB, 2);
  EXPECT_EQ(toldA, 1);
  EXPECT_EQ(a(), 9);
  EXPECT_EQ(b(), 7);
}

TEST(Property, TellsOnlyOfRealChangesAndNeverOfThePeersOwn) {
  int told = 0;
  TProperty<String> text("05", [&] { ++told; });
  text = String("05");
  EXPECT_EQ(told, 0);
  text = String("5");
  EXPECT_EQ(told, 1);
  text.SetFromPeer("abc");  // came from the peer: nothing to send back
  EXPECT_EQ(told, 1);
  EXPECT_EQ(text(), "abc");
}

}  // namespace
