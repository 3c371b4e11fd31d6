// A fault in deterrence-batch's command line.
#pragma once
#include <stdexcept>

// The message names the option and the text given, on one line.
class TOptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
