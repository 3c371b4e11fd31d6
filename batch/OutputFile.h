// An output named on the command line: standard output, a file written beside its final
// name and renamed over it when complete, or an existing non-regular file (a device, a named
// pipe) written directly and never replaced.
#pragma once
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Engine.h"

// A failure to create, write or complete an output; the message names the option and file.
class TOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TOutputFile : public TByteSink {
 public:
  // path empty: standard output. Throws TOutputError when the file cannot be created.
  TOutputFile(std::string option, std::string path);
  ~TOutputFile() override;  // discards what is not committed
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  void Write(std::string_view bytes) override;
  // Flushes and closes; a temporary file then takes the final name.
  void Commit();
  // Closes and removes the temporary file, if there is one.
  void Discard();

 private:
  [[noreturn]] void Fail(const std::string& what, int error);

  std::string option_, path_, temporary_;  // temporary_ empty: written in place
  std::FILE* file_ = nullptr;
  bool owned_ = false;  // file_ is ours to close (not standard output)
};
