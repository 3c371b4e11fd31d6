// A design's configurations as the sweep reads them: a table of settings, one row per
// configuration, and where it came from. (Kept free of the sweep's headers, which read it.)
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The settings in the sweep's order, by their CSV column names and options.
constexpr int SettingCount = 5;
inline constexpr const char* SettingNames[SettingCount] = {"min", "max", "officers",
                                                           "caught_change", "not_caught_change"};
inline constexpr const char* SettingOptions[SettingCount] = {
    "--min", "--max", "--officers", "--caught-change", "--not-caught-change"};

using TSettings = std::array<std::int32_t, SettingCount>;  // min, max, officers, changes

struct TDesign {
  enum class TKind { File, Lhs, Sobol, Given };  // Given: handed over by the Python module
  TKind Kind = TKind::File;
  std::string Text;             // as given to --design: the file's name, "lhs:N" or "sobol:N"
  std::string Sha256;           // a file's digest, in hexadecimal
  std::vector<int> Settings;    // the settings the design sets, in the sweep's order
  std::uint64_t Base = 0;       // N of lhs:N and sobol:N
  std::vector<TSettings> Rows;  // one configuration per row, every setting filled in

  std::uint64_t Configs() const { return Rows.size(); }
  bool Sets(int k) const {
    return std::find(Settings.begin(), Settings.end(), k) != Settings.end();
  }
  // "design d.csv (officers, min; 40 configurations)" or "design lhs:40 (40 configurations)"
  // (a drawn design's settings are named with their ranges after it), for captions.
  std::string Describe() const {
    std::string names;
    if (Kind == TKind::File || Kind == TKind::Given) {
      for (int k : Settings) names += std::string(SettingNames[k]) + ", ";
      if (!names.empty()) names.replace(names.size() - 2, 2, "; ");
    }
    const std::string source = Kind == TKind::Given ? std::string("a design") : "design " + Text;
    return source + " (" + names + std::to_string(Rows.size()) +
           (Rows.size() == 1 ? " configuration)" : " configurations)");
  }
};
