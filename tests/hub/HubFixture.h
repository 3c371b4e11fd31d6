// A fresh folder per test for the hub's store, removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

struct TempFolder {
  std::filesystem::path Path;
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hub-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    Path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  std::string File(const char* name) const { return (Path / name).string(); }
};
