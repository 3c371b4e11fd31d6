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
// included (writing through it creates the target). Empty for a loop of links. A link to
// one of the program's descriptors stops there: /dev/stdout leads on to the file or pipe
// it is open on, which must not be opened a second time.
fs::path WriteTarget(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    if (DescriptorOfPath(path.string())) return path;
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

// Puts what was written to fd on the disk. Only a regular file has anything to put there
// (a device or a pipe refuses).
bool SyncFile(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  if (!S_ISREG(status.st_mode)) return true;
#ifdef _WIN32
  return _commit(fd) == 0;
#else
  return ::fsync(fd) == 0;
#endif
}

// Puts a folder's entries (a name just renamed into it) on the disk. Windows has no such
// call for a folder; a file system that cannot sync a folder says EINVAL, and keeps its
// names by its own means.
int SyncFolder(const fs::path& folder) {
#ifdef _WIN32
  (void)folder;
  return 0;
#else
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return error;
#endif
}

}  // namespace

std::optional<int> DescriptorOfPath(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return std::nullopt;
#else
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.rfind(prefix, 0) != 0) continue;
    const std::string digits = path.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    return std::stoi(digits);
  }
  return std::nullopt;
#endif
}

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
    if (const std::optional<int> descriptor = DescriptorOfPath(path_)) {
      OpenDescriptor(*descriptor);
      std::setvbuf(file_, nullptr, _IOFBF, kBufferSize);
      return;
    }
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

void TOutputFile::OpenDescriptor(int descriptor) {
#ifdef _WIN32
  (void)descriptor;
#else
  // A copy of the descriptor shares its file position and flags (O_APPEND) and is closed
  // without closing the one the program was given.
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0) Fail("cannot write", errno);
  if ((flags & O_ACCMODE) == O_RDONLY) Fail("cannot write", EBADF);
  const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) Fail("cannot open", errno);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    const int error = errno;
    ::close(fd);
    Fail("cannot open", error);
  }
  owned_ = true;
#endif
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
  // Standard output or a descriptor given, when it is open on a regular file.
  struct stat status {};
  struct statvfs system {};
  if (file_ && ::fstat(fileno(file_), &status) == 0 && S_ISREG(status.st_mode) &&
      ::fstatvfs(fileno(file_), &system) == 0) {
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
  bool written = std::fflush(file_) == 0 && SyncFile(fileno(file_));
  int error = errno;
  if (owned_) {
    const bool closed = std::fclose(file_) == 0;
    if (written && !closed) error = errno;
    written = written && closed;
  }
  file_ = nullptr;
  if (!written) {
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
    // The new name is on the disk only once its folder is.
    if (const int folderError = SyncFolder(fs::path(path_).parent_path())) {
      Fail("cannot put its folder on the disk", folderError);
    }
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
