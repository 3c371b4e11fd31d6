// Outputs: a file appears under its name only when complete; a device or a pipe is written
// in place and stays what it was; failures are errors, never a quiet partial file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "batch/OutputFile.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

struct BatchOutput : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("batch-output-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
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
  EXPECT_EQ(fs::file_size(path), 4u + (3u << 20) + 1u);
}

TEST_F(BatchOutput, AnOutputNotCommittedLeavesNothingAndKeepsAnEarlierFile) {
  const fs::path path = dir / "out.csv";
  { std::ofstream(path, std::ios::binary) << "earlier\n"; }
  {
    TOutputFile out("--output", path.string());
    out.Write(std::string(2 << 20, 'y'));
  }  // destroyed without Commit, as on an error or Ctrl+C
  EXPECT_EQ(Names(), std::vector<std::string>{"out.csv"});
  EXPECT_EQ(Read(path), "earlier\n");

  TOutputFile replaced("--output", path.string());
  replaced.Write("new\n");
  replaced.Commit();
  EXPECT_EQ(Read(path), "new\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.csv"});
}

TEST_F(BatchOutput, APathThatCannotBeWrittenIsAnErrorNamingOptionAndPath) {
  const std::string missing = (dir / "no-such-folder" / "out.csv").string();
  for (const std::string& path : {missing, dir.string()}) {
    try {
      TOutputFile out("--plot", path);
      ADD_FAILURE() << path << " was accepted";
    } catch (const TOutputError& e) {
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
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_TRUE(Names().empty());
}

TEST_F(BatchOutput, ANamedPipeIsWrittenInPlace) {
  const fs::path pipe = dir / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = Read(pipe); });
  {
    TOutputFile out("--output", pipe.string());
    out.Write("through the pipe\n");
    out.Commit();
  }
  reader.join();
  EXPECT_EQ(received, "through the pipe\n");
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(Names(), std::vector<std::string>{"pipe"});
}

TEST_F(BatchOutput, AFullDiskIsAnError) {
  TOutputFile out("--output", "/dev/full");
  EXPECT_THROW(
      {
        out.Write(std::string(4 << 20, 'z'));
        out.Commit();
      },
      TOutputError);
}
#endif

}  // namespace
