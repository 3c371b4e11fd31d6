// Outputs that never leave a partial file under their final name.
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// Sends bytes through a large stdio buffer to one of three targets picked by the constructor:
// standard output, an existing non-regular file opened in place, or a temporary file beside the
// final path. Commit renames the temporary file onto that path, while a failed Write or Commit, or
// destruction without a Commit, goes through Discard, which removes it. A non-null file_ and a
// non-empty temporary_ record what is still to be closed or removed.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_BINARY;
constexpr int kCreateMode = S_IREAD | S_IWRITE;
#else
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
constexpr int kCreateMode = 0666;  // as any new file: the umask applies
#endif

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

constexpr std::size_t kBufferSize = 1 << 20;

}  // namespace

TOutputFile::TOutputFile(std::string option, std::string path)
    : option_(std::move(option)), path_(std::move(path)) {
  if (path_.empty()) {
    file_ = stdout;
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as on every other system
#endif
  } else {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path_, ec);
    if (fs::is_directory(status)) Fail("is a directory", 0);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      file_ = std::fopen(path_.c_str(), "wb");
      if (!file_) Fail("cannot open", errno);
    } else {
      static std::atomic<int> counter{0};
      // The process id separates concurrent programs and the counter separates outputs within one:
      // "out.csv" may become "out.csv.part-4711-0". O_EXCL makes the open fail instead of reusing
      // a file of that name.
      temporary_ = path_ + ".part-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++);
      const int fd = ::open(temporary_.c_str(), kCreateFlags, kCreateMode);
      if (fd < 0) {
        const int error = errno;
        temporary_.clear();
        Fail("cannot create a file beside it", error);
      }
      file_ = fdopen(fd, "wb");
      if (!file_) {
        const int error = errno;
        ::close(fd);
        // A constructor that throws never runs the destructor, so the temporary file is removed
        // here.
        Discard();
        Fail("cannot open", error);
      }
    }
    owned_ = true;
  }
  std::setvbuf(file_, nullptr, _IOFBF, kBufferSize);
}

TOutputFile::~TOutputFile() { Discard(); }

void TOutputFile::Write(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    const int error = errno;
    Discard();
    Fail("cannot write", error);
  }
}

void TOutputFile::Commit() {
  if (!file_) return;
  const bool flushed = std::fflush(file_) == 0;
  // Keeps the flush's errno, which fclose could overwrite; the error of fclose counts only if the
  // flush succeeded.
  int error = errno;
  bool closed = true;
  if (owned_) {
    closed = std::fclose(file_) == 0;
    if (flushed) error = errno;
  }
  // Cleared before Discard can run, so the stream is not closed twice; a second Commit then
  // returns at once.
  file_ = nullptr;
  if (!flushed || !closed) {
    Discard();
    Fail("cannot write", error);
  }
  if (!temporary_.empty()) {
    std::error_code ec;
    std::filesystem::rename(temporary_, path_, ec);
    if (ec) {
      Discard();
      throw TOutputError(option_ + " '" + path_ +
                         "': cannot rename the finished file onto it: " + ec.message());
    }
    // Forgotten after the rename, so the destructor has nothing to remove.
    temporary_.clear();
  }
}

void TOutputFile::Discard() {
  if (file_ && owned_) std::fclose(file_);
  if (file_ && !owned_) std::fflush(file_);
  file_ = nullptr;
  if (!temporary_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
    temporary_.clear();
  }
}

void TOutputFile::Fail(const std::string& what, int error) {
  std::string message = option_ + " '" + path_ + "': " + what;
  if (error != 0) message += std::string(": ") + std::strerror(error);
  throw TOutputError(message);
}
