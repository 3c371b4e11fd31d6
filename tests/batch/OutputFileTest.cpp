// Outputs: a file appears under its name only when complete; a device or a pipe is written
// in place and stays what it was; failures are errors, never a quiet partial file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "batch/output/ByteCount.h"
#include "batch/output/OutputFile.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#endif

namespace {

namespace fs = std::filesystem;

// Writes through TOutputFile to real files, links, pipes and devices, then looks at what the file
// system holds. The order is construct, Write, Commit: a regular file changes under its name only
// at Commit, and an output destroyed before that is dropped. The fixture gives each test an empty
// folder of its own, so Names can state exactly what may remain and would show a stray temporary
// file. Tests without the fixture cover descriptor paths and the wording of byte counts. Apart
// from the first three, the tests are built only where _WIN32 is not defined.
struct BatchOutput : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("batch-output-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // An earlier run that broke off may have left its folder behind, and old files would upset the
    // exact lists from Names.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Copies up to end of file, which for a pipe means until the writing side is closed. A missing
    // file gives the same empty string as an empty one.
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(BatchOutput, TheFileAppearsUnderItsNameOnlyWhenCommitted) {
  const fs::path path = dir / "out.csv";
  {
    TOutputFile out("--output", path.string());
    out.Write("a,b\n");
    out.Write(std::string(3 << 20, 'x'));  // beyond the buffer: bytes reach the disk early
    EXPECT_FALSE(fs::exists(path));
    out.Write("\n");
    out.Commit();
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"out.csv"});
  // 4 bytes for "a,b\n", 3 MiB of x and the final newline: the parts written before and after the
  // large block must all be there.
  EXPECT_EQ(fs::file_size(path), 4u + (3u << 20) + 1u);
}

TEST_F(BatchOutput, AnOutputNotCommittedLeavesNothingAndKeepsAnEarlierFile) {
  const fs::path path = dir / "out.csv";
  { std::ofstream(path, std::ios::binary) << "earlier\n"; }
  {
    // Opening the output and writing more than a buffer's worth must leave the earlier file as it
    // was, so the new bytes cannot go into it directly.
    TOutputFile out("--output", path.string());
    out.Write(std::string(2 << 20, 'y'));
  }  // destroyed without Commit, as on an error or Ctrl+C
  EXPECT_EQ(Names(), std::vector<std::string>{"out.csv"});
  EXPECT_EQ(Read(path), "earlier\n");

  TOutputFile replaced("--output", path.string());
  replaced.Write("new\n");
  replaced.Commit();
  // The output object is still alive here, so Commit itself must have put the new content in
  // place, not the destructor.
  EXPECT_EQ(Read(path), "new\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.csv"});
}

TEST_F(BatchOutput, APathThatCannotBeWrittenIsAnErrorNamingOptionAndPath) {
  const std::string missing = (dir / "no-such-folder" / "out.csv").string();
  // One path lacks its parent folder and the other is a folder. Both must fail in the constructor,
  // before anything is written.
  for (const std::string& path : {missing, dir.string()}) {
    try {
      TOutputFile out("--plot", path);
      ADD_FAILURE() << path << " was accepted";
    } catch (const TOutputError& e) {
      // rfind from position 0 tests the beginning of the message only; the system's reason after
      // the colon is left open.
      EXPECT_EQ(std::string(e.what()).rfind("--plot '" + path + "': ", 0), 0u) << e.what();
    }
  }
  EXPECT_TRUE(Names().empty());
}

#ifndef _WIN32
TEST_F(BatchOutput, ADeviceIsWrittenInPlaceAndNeverReplaced) {
  TOutputFile out("--output", "/dev/null");
  out.Write("discarded\n");
  out.Commit();
  struct stat status {};
  ASSERT_EQ(stat("/dev/null", &status), 0);
  // Renaming a finished file over the device would leave a regular file under this name.
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_TRUE(Names().empty());
}

TEST_F(BatchOutput, ANamedPipeIsWrittenInPlace) {
  const fs::path pipe = dir / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::string received;
  // Opening a named pipe for writing waits for a reader, and the reader waits for a writer, so the
  // two need separate threads and this one must start first.
  std::thread reader([&] { received = Read(pipe); });
  {
    TOutputFile out("--output", pipe.string());
    out.Write("through the pipe\n");
    out.Commit();
  }
  // The pipe has to be closed by now: Read ends only at end of file, and join would otherwise wait
  // forever.
  reader.join();
  EXPECT_EQ(received, "through the pipe\n");
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(Names(), std::vector<std::string>{"pipe"});
}

// A symbolic link stays a link and its target takes the content; a replaced file keeps its
// permissions; a new file gets the usual ones.
TEST_F(BatchOutput, FileRules) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> target, made first
    std::string existing;                                    // a file made first, if any
    mode_t mode;                                             // its permissions
    std::string given;                                       // the path given
    std::string written;                                     // the file that gets the content
    mode_t expectedMode;
  };
  // umask cannot be read without being set, so it is set to 0 and put back at once. A mask of 022
  // gives 0666 & ~022 = 0644.
  const mode_t usual = 0666 & ~[] {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
  }();
  // A relative target counts from the folder of its own link, so a.csv leads to sub/b.csv and from
  // there to sub/c.csv, not to c.csv in the top folder. A leading @ stands for the test folder and
  // makes the link absolute.
  const Case cases[] = {
      {"new file", {}, "", 0, "out.csv", "out.csv", usual},
      {"read-only for others", {}, "out.csv", 0640, "out.csv", "out.csv", 0640},
      {"executable", {}, "out.csv", 0755, "out.csv", "out.csv", 0755},
      {"private", {}, "out.csv", 0600, "out.csv", "out.csv", 0600},
      {"link to a file",
       {{"link.csv", "real.csv"}},
       "real.csv",
       0604,
       "link.csv",
       "real.csv",
       0604},
      {"link to a missing file", {{"link.csv", "made.csv"}}, "", 0, "link.csv", "made.csv", usual},
      {"link to a link in a folder",
       {{"a.csv", "sub/b.csv"}, {"sub/b.csv", "c.csv"}},
       "sub/c.csv",
       0640,
       "a.csv",
       "sub/c.csv",
       0640},
      {"absolute link", {{"abs.csv", "@/real.csv"}}, "real.csv", 0644, "abs.csv", "real.csv", 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    if (!c.existing.empty()) {
      std::ofstream(dir / c.existing) << "old\n";
      // Set explicitly, because the mode a file is created with is cut by the umask.
      fs::permissions(dir / c.existing, static_cast<fs::perms>(c.mode));
    }
    for (const auto& [link, target] : c.links) {
      // Two characters are dropped, the @ and the slash. With the slash kept, the path would be
      // absolute and joining it would discard dir.
      const std::string to = target[0] == '@' ? (dir / target.substr(2)).string() : target;
      fs::create_symlink(to, dir / link);
    }
    {
      TOutputFile out("--output", (dir / c.given).string());
      out.Write("new\n");
      out.Commit();
    }
    EXPECT_EQ(Read(dir / c.written), "new\n");
    struct stat status {};
    // lstat does not follow links, so a link standing where the real file belongs would be
    // noticed.
    ASSERT_EQ(lstat((dir / c.written).c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // 07777 drops the file type bits and keeps the permission and special bits.
    EXPECT_EQ(status.st_mode & 07777, c.expectedMode);
    for (const auto& [link, target] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir / link)) << link;  // still a link, never replaced
    }
    // The search goes into sub as well, since the chain of links ends there.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    }
  }
}

// Puts `fd` in the place of descriptor `target` (standard output or error) until destroyed.
class TDescriptorSwap {
 public:
  TDescriptorSwap(int fd, int target) : target_(target), saved_(dup(target)) {
    // Text still buffered belongs to the old destination and must go out before the descriptor
    // changes. The old one was duplicated in the initialiser, because dup2 closes whatever the
    // target had open.
    std::fflush(nullptr);
    dup2(fd, target);
  }
  ~TDescriptorSwap() {
    // The same order in reverse: what was buffered during the swap goes to the swapped file, and
    // only then is the saved descriptor put back and its copy closed.
    std::fflush(nullptr);
    dup2(saved_, target_);
    close(saved_);
  }

 private:
  int target_, saved_;
};

// The program's own descriptors are written through, whatever they are open on: a file the
// shell opened for appending (>>) keeps what it held, a file opened with > after earlier
// lines goes on after them, a pipe is written as a pipe; nothing is made beside them, and
// the file is never replaced.
TEST_F(BatchOutput, ADescriptorGivenIsWrittenThroughInPlace) {
  enum class TOpen { Append, AfterEarlierLines, Pipe };
  struct Case {
    const char* form;  // %d: the descriptor
    int fixed;         // -1, or the descriptor the form always names (standard output, error)
    TOpen open;
    bool throughLink;  // given as a symbolic link to the form
  };
  const Case cases[] = {
      {"/dev/stdout", 1, TOpen::Append, false},
      {"/dev/stdout", 1, TOpen::Pipe, false},
      {"/dev/stderr", 2, TOpen::AfterEarlierLines, false},
      {"/dev/stderr", 2, TOpen::Pipe, false},
      {"/dev/fd/%d", -1, TOpen::Append, false},
      {"/dev/fd/%d", -1, TOpen::AfterEarlierLines, false},
      {"/dev/fd/%d", -1, TOpen::Pipe, false},
      {"/proc/self/fd/%d", -1, TOpen::Append, false},
      {"/proc/self/fd/%d", -1, TOpen::Pipe, false},
      {"/dev/fd/%d", -1, TOpen::Append, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + (c.open == TOpen::Pipe ? " on a pipe" : " on a file") +
                 (c.throughLink ? " through a link" : ""));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "app.csv";
    int fd = -1, readEnd = -1;
    if (c.open == TOpen::Pipe) {
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      readEnd = ends[0];
      fd = ends[1];
    } else {
      { std::ofstream(file, std::ios::binary) << "earlier\n"; }
      // O_APPEND sends each write to the end wherever the position is. Without it the position
      // starts at 0, and the seek below moves it to the end.
      fd = c.open == TOpen::Append ? open(file.c_str(), O_WRONLY | O_APPEND)
                                   : open(file.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      if (c.open == TOpen::AfterEarlierLines) {
        // "earlier\n" is 8 bytes. The position belongs to the open descriptor, so an output that
        // opened the path afresh could start at 0 and write over those bytes.
        ASSERT_EQ(lseek(fd, 0, SEEK_END), 8);
      }
    }
    struct stat before {};
    ASSERT_EQ(fstat(fd, &before), 0);
    const int given = c.fixed >= 0 ? c.fixed : fd;
    char path[64];
    // Forms without %d ignore the extra argument.
    std::snprintf(path, sizeof path, c.form, given);
    std::string name = path;
    if (c.throughLink) {
      fs::create_symlink(path, dir / "link.csv");
      name = (dir / "link.csv").string();
    }
    {
      // Declared before the output so that it is destroyed after it: the output is finished while
      // the descriptor still leads to the test's file or pipe.
      std::optional<TDescriptorSwap> swap;
      if (c.fixed >= 0) swap.emplace(fd, c.fixed);
      TOutputFile out("--output", name);
      out.Write("new\n");
      out.Commit();
    }
    // Closing the writing end before the read means that a pipe left empty gives end of file
    // instead of blocking. The 4 bytes fit in the pipe's own buffer, so no reader thread is needed
    // here.
    close(fd);
    if (c.open == TOpen::Pipe) {
      char buffer[64];
      const ssize_t n = read(readEnd, buffer, sizeof buffer);
      close(readEnd);
      EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "new\n");
    } else {
      EXPECT_EQ(Read(file), "earlier\nnew\n");
      struct stat after {};
      ASSERT_EQ(stat(file.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, not a new one in its place
    }
    std::vector<std::string> expected;
    if (c.open != TOpen::Pipe) expected.push_back("app.csv");
    if (c.throughLink) expected.push_back("link.csv");
    EXPECT_EQ(Names(), expected);
  }
}

TEST_F(BatchOutput, ADescriptorThatCannotBeWrittenIsAnError) {
  const fs::path file = dir / "in.csv";
  { std::ofstream(file) << "kept\n"; }
  const int readOnly = open(file.c_str(), O_RDONLY);
  ASSERT_GE(readOnly, 0);
  // Duplicating and closing yields a number that was just valid and is now free.
  int closed = dup(readOnly);
  close(closed);
  // The file itself could be opened for writing by name, so failing on the read-only descriptor
  // shows that the descriptor is what gets used. Both cases give the same error, EBADF.
  for (const int fd : {readOnly, closed}) {
    const std::string path = "/dev/fd/" + std::to_string(fd);
    try {
      TOutputFile out("--output", path);
      ADD_FAILURE() << path << " was accepted";
    } catch (const TOutputError& e) {
      EXPECT_EQ(std::string(e.what()), "--output '" + path + "': cannot write: " + strerror(EBADF));
    }
  }
  close(readOnly);
  EXPECT_EQ(Read(file), "kept\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"in.csv"});
}

TEST(BatchDescriptorPath, OnlyTheProgramsOwnDescriptorsAreRecognised) {
  // After the prefix there must be digits to the very end, and the number must fit an int, which
  // 99999999999 does not. /proc/1 names a process by number, not the program itself, so it is not
  // matched.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"/dev/stdout", 1},
      {"/dev/stderr", 2},
      {"/dev/fd/0", 0},
      {"/dev/fd/17", 17},
      {"/proc/self/fd/5", 5},
      {"/dev/null", std::nullopt},
      {"/dev/fd/", std::nullopt},
      {"/dev/fd/1x", std::nullopt},
      {"/dev/fd/-1", std::nullopt},
      {"/proc/1/fd/3", std::nullopt},
      {"out.csv", std::nullopt},
      {"/dev/fd/99999999999", std::nullopt},
  };
  for (const auto& [path, fd] : cases) EXPECT_EQ(DescriptorOfPath(path), fd) << path;
}

TEST_F(BatchOutput, ALoopOfLinksIsAnError) {
  // The first argument is the target, so b leads to a and a leads back to b; following them would
  // never end.
  fs::create_symlink("b", dir / "a");
  fs::create_symlink("a", dir / "b");
  try {
    TOutputFile out("--output", (dir / "a").string());
    ADD_FAILURE() << "a loop was accepted";
  } catch (const TOutputError& e) {
    EXPECT_NE(std::string(e.what()).find("symbolic links"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(BatchOutput, MoreThanTheFreeSpaceIsRefusedGivingBothFigures) {
  TOutputFile out("--output", (dir / "out.csv").string());
  const std::optional<std::uint64_t> free = out.FreeSpace();
  ASSERT_TRUE(free.has_value());
  // available is the space open to an ordinary user, which can be less than what is free on the
  // volume.
  EXPECT_EQ(*free, fs::space(dir).available);
  EXPECT_NO_THROW(out.Reserve(0));
  EXPECT_NO_THROW(out.Reserve(*free / 2));
  try {
    // Asking for this much above the measured figure keeps the refusal certain even if some space
    // is freed in the meantime.
    out.Reserve(*free + (std::uint64_t{1} << 40));  // a terabyte more than there is
    ADD_FAILURE() << "refused nothing";
  } catch (const TOutputError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind(
                  "--output '" + (dir / "out.csv").string() + "': the output would take about ", 0),
              0u)
        << message;
    EXPECT_NE(message.find(" free there"), std::string::npos) << message;
  }
  // A device takes what it is given: nothing to check.
  TOutputFile null("--output", "/dev/null");
  EXPECT_FALSE(null.FreeSpace().has_value());
  // The largest 64-bit count passes, because without a free-space figure there is no limit to
  // compare with.
  EXPECT_NO_THROW(null.Reserve(~std::uint64_t{0}));
}

TEST(BatchBytes, CountsReadAsPeopleWriteThem) {
  // Units go up by 1000 and show one decimal. 999949 is 999.9 kB, but 999950 would round to 1000.0
  // kB and so moves on to 1.0 MB. The last row is the largest 64-bit count, about 18.4 * 10^18.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 bytes"},     {999, "999 bytes"},       {1000, "1.0 kB"},
      {1049, "1.0 kB"},   {1050, "1.1 kB"},         {999949, "999.9 kB"},
      {999950, "1.0 MB"}, {42000000000, "42.0 GB"}, {~std::uint64_t{0}, "18.4 EB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatBytes(bytes), text) << bytes;
}

TEST_F(BatchOutput, AFullDiskIsAnError) {
  TOutputFile out("--output", "/dev/full");
  // /dev/full refuses each write as if the disk were full. Buffering decides whether that shows in
  // Write or in Commit, so both stand inside the check.
  EXPECT_THROW(
      {
        out.Write(std::string(4 << 20, 'z'));
        out.Commit();
      },
      TOutputError);
}
#endif

}  // namespace
