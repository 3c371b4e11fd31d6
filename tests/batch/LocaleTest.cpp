// The CSV and the plot are the same bytes in a locale that writes decimal commas.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale>

#include "BatchFixture.h"
#include "batch/chart/Plot.h"

namespace {

struct Output {
  std::string Csv, Aggregate, Svg;
};

Output Everything() {
  const std::vector<std::string> args = {"--officers", "2,9", "--repeats", "4", "--seed", "7"};
  Output out;
  out.Csv = SweepText(args);
  std::vector<TConfigSeries> series;
  std::vector<std::string> aggregate = args;
  aggregate.push_back("--aggregate");
  out.Aggregate = SweepText(aggregate, 2, &series);
  out.Svg = PlotSvg(series, 10);
  return out;
}

TEST(BatchLocale, NumbersKeepTheirPointsUnderAGermanLocale) {
  const Output plain = Everything();
  ASSERT_NE(plain.Aggregate.find('.'), std::string::npos);

  // Both the C library's and the C++ global locale, as a program that honours LANG would set.
  const char* const name = "de_DE.UTF-8";
  ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << name << " is missing: run scripts/setup test";
  std::locale::global(std::locale(name));
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");  // the locale is in force

  const Output german = Everything();
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(german.Csv, plain.Csv);
  EXPECT_EQ(german.Aggregate, plain.Aggregate);
  EXPECT_EQ(german.Svg, plain.Svg);
}

}  // namespace
