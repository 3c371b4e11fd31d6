// An output named on the command line: standard output, a file written beside its final
// name and renamed over it when complete, or an existing non-regular file (a device, a named
// pipe) written directly and never replaced. A symbolic link is written through: its target
// is the file replaced, and a replaced file keeps its permissions. A descriptor the program
// was given (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N) is written in place
// through that descriptor, whatever it is open on: a file opened for appending (>>) is
// appended to, and a pipe is written as a pipe.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "batch/output/ByteSink.h"

// A failure to create, write or complete an output; the message names the option and file
// (or standard output).
class TOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The descriptor a path names when it is one of the program's own descriptors
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N); none for any other path.
std::optional<int> DescriptorOfPath(const std::string& path);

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
  // Flushes, puts a regular file's bytes on the disk (fsync) and closes; a temporary file
  // then takes the final name, and that name is put on the disk too (its folder's fsync),
  // so that once Commit returns a power cut leaves the whole file under the name.
  void Commit();
  // Closes and removes the temporary file, if there is one.
  void Discard();

 private:
  // Writes through a copy of one of the program's descriptors.
  void OpenDescriptor(int descriptor);
  [[noreturn]] void Fail(const std::string& what, int error);

  std::string name_;  // for messages: the option and the path, or "standard output"
  std::string option_, path_, temporary_;  // temporary_ empty: written in place
  std::FILE* file_ = nullptr;
  std::uint64_t written_ = 0;
  bool owned_ = false;  // file_ is ours to close (not standard output)
};
