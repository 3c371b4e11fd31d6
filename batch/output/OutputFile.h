// An output named on the command line: standard output, a file written beside its final
// name and renamed over it when complete, or an existing non-regular file (a device, a named
// pipe) written directly and never replaced. A symbolic link is written through: its target
// is the file replaced, and a replaced file keeps its permissions.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "batch/engine/Engine.h"

// A failure to create, write or complete an output; the message names the option and file
// (or standard output).
class TOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TOutputFile : public TByteSink {
 public:
  // path empty or "-": standard output. Throws TOutputError when the file cannot be created,
  // or exists and the user may not write it.
  TOutputFile(std::string option, std::string path);
  ~TOutputFile() override;  // discards what is not committed
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  void Write(std::string_view bytes) override;
  // The bytes written so far.
  std::uint64_t Written() const { return written_; }
  // The space free for this output's bytes: the file system of the file, or of standard
  // output when that is a regular file; none for a device or a pipe.
  std::optional<std::uint64_t> FreeSpace() const;
  // Throws TOutputError, giving both figures, when more than `bytes` would not fit.
  void Reserve(std::uint64_t bytes) const;
  // Flushes and closes; a temporary file then takes the final name.
  void Commit();
  // Closes and removes the temporary file, if there is one.
  void Discard();

 private:
  [[noreturn]] void Fail(const std::string& what, int error);

  std::string name_;  // for messages: the option and the path, or "standard output"
  std::string option_, path_, temporary_;  // temporary_ empty: written in place
  std::FILE* file_ = nullptr;
  std::uint64_t written_ = 0;
  bool owned_ = false;  // file_ is ours to close (not standard output)
};
