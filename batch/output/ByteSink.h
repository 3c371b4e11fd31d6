// Where the CSV bytes go: a file, standard output, a string in a test.
#pragma once
#include <string_view>

// Write reports a failure by throwing.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};
