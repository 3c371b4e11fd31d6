// The data folder and the teacher's key file, with POSIX calls for their modes.
#include "DataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "Random.h"

namespace fs = std::filesystem;

// Picks the default folder, creates a folder with its missing parents, and reads the teacher's
// key, making the key first where there is none. TeacherKey creates only the file, so
// PrepareDataFolder has to come before it on a new machine. Failures leave as std::runtime_error
// with a text that names the cause.
fs::path DefaultDataFolder() {
  // A relative or empty XDG_STATE_HOME is passed over in favour of HOME.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
    return fs::path(state) / "deterrence-hub";
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw std::runtime_error("no HOME to keep the data in: give --data DIR");
  return fs::path(home) / ".local" / "state" / "deterrence-hub";
}

void PrepareDataFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    throw std::runtime_error("cannot make the data folder " + folder.string() + ": " +
                             (ec ? ec.message() : "not a folder"));
  }
  ::chmod(folder.c_str(), 0700);
}

std::string TeacherKey(const fs::path& folder) {
  const fs::path file = folder / "teacher-key";
  // Made at most once: O_EXCL, so two hubs started together agree on one key.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    // 32 bytes become 64 hex digits, within the length accepted below.
    const std::string key = RandomHex(32) + "\n";
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    // A half-written file is removed, since the next start would find it existing and refuse its
    // contents.
    if (!written) {
      ::unlink(file.c_str());
      throw std::runtime_error("cannot write " + file.string());
    }
  } else if (errno != EEXIST) {
    throw std::runtime_error("cannot make " + file.string() + ": " + std::strerror(errno));
  }
  // A key just made is read back as well, so new and old keys pass the same check.
  const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw std::runtime_error("cannot read " + file.string() + ": " + std::strerror(errno));
  ::fchmod(in, 0600);
  char buffer[256];
  const ssize_t n = ::read(in, buffer, sizeof buffer);
  ::close(in);
  // A failed read counts as an empty key, which the length check refuses.
  std::string key(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
  if (key.size() < 32 || key.size() > 128 ||
      key.find_first_not_of("0123456789abcdef") != std::string::npos) {
    throw std::runtime_error(file.string() + " holds no key (remove it to make a new one)");
  }
  return key;
}
