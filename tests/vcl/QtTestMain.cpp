// Test entry point for binaries that use the Qt widgetset: the application is shut down
// before main returns, while everything Qt's test helpers created still exists.
#include <gtest/gtest.h>

#include "vcl/Forms.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  Application->Shutdown();
  return result;
}
