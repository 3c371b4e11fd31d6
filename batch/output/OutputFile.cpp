// Outputs that never leave a partial file under their final name.
#include "batch/output/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "batch/output/ByteCount.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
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

namespace fs = std::filesystem;

// The file a path names once its symbolic links are followed, a link to a missing file
// included (writing through it creates the target). Empty for a loop of links.
fs::path WriteTarget(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    const fs::path link = fs::read_symlink(path, ec);
    if (ec) return path;  // opening it then reports the fault
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return {};
}

bool MayWrite(const std::string& path) {
#ifdef _WIN32
  return _access(path.c_str(), 2) == 0;
#else
  return ::access(path.c_str(), W_OK) == 0;
#endif
}

}  // namespace

TOutputFile::TOutputFile(std::string option, std::string path)
    : option_(std::move(option)), path_(std::move(path)) {
  if (path_.empty() || path_ == "-") {
    name_ = "standard output";
    file_ = stdout;
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as on every other system
#endif
  } else {
    name_ = option_ + " '" + path_ + "'";
    const fs::path target = WriteTarget(path_);
    if (target.empty()) Fail("cannot follow its symbolic links", ELOOP);
    path_ = target.string();
    std::error_code ec;
    const fs::file_status status = fs::status(path_, ec);
    if (fs::is_directory(status)) Fail("is a directory", 0);
    // Replacing a file by renaming needs only the folder's permission: ask for the file's.
    if (fs::exists(status) && !MayWrite(path_)) Fail("cannot write", errno);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      file_ = std::fopen(path_.c_str(), "wb");
      if (!file_) Fail("cannot open", errno);
    } else {
      static std::atomic<int> counter{0};
      temporary_ = path_ + ".part-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++);
      const int fd = ::open(temporary_.c_str(), kCreateFlags, kCreateMode);
      if (fd < 0) {
        const int error = errno;
        temporary_.clear();
        Fail("cannot create a file beside it", error);
      }
#ifndef _WIN32
      // The new content takes the place of the old under the same permissions.
      struct stat old {};
      if (fs::exists(status) && ::stat(path_.c_str(), &old) == 0 &&
          ::fchmod(fd, old.st_mode & 07777) != 0) {
        const int error = errno;
        ::close(fd);
        Discard();
        Fail("cannot keep its permissions", error);
      }
#endif
      file_ = fdopen(fd, "wb");
      if (!file_) {
        const int error = errno;
        ::close(fd);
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
  written_ += bytes.size();
}

std::optional<std::uint64_t> TOutputFile::FreeSpace() const {
  if (!temporary_.empty()) {
    std::error_code ec;
    const fs::space_info space = fs::space(temporary_, ec);
    if (ec) return std::nullopt;
    return space.available;
  }
#ifndef _WIN32
  struct stat status {};
  struct statvfs system {};
  if (file_ == stdout && ::fstat(fileno(stdout), &status) == 0 && S_ISREG(status.st_mode) &&
      ::fstatvfs(fileno(stdout), &system) == 0) {
    return std::uint64_t{system.f_bavail} * system.f_frsize;
  }
#endif
  return std::nullopt;
}

void TOutputFile::Reserve(std::uint64_t bytes) const {
  const std::optional<std::uint64_t> free = FreeSpace();
  if (free && bytes > *free) {
    throw TOutputError(name_ + ": the output would take about " + FormatBytes(bytes) +
                       ", more than the " + FormatBytes(*free) + " free there");
  }
}

void TOutputFile::Commit() {
  if (!file_) return;
  const bool flushed = std::fflush(file_) == 0;
  int error = errno;
  bool closed = true;
  if (owned_) {
    closed = std::fclose(file_) == 0;
    if (flushed) error = errno;
  }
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
      throw TOutputError(name_ + ": cannot rename the finished file onto it: " + ec.message());
    }
    temporary_.clear();
  }
}

void TOutputFile::Discard() {
  if (file_ && owned_) std::fclose(file_);
  if (file_ && !owned_) std::fflush(file_);
  file_ = nullptr;
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());  // allocates nothing: this also runs out of memory
    temporary_.clear();
  }
}

void TOutputFile::Fail(const std::string& what, int error) {
  std::string message = name_ + ": " + what;
  if (error != 0) message += std::string(": ") + std::strerror(error);
  throw TOutputError(message);
}
