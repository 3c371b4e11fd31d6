// Reading --design and --sensitivity, and settling them with the other options once all are
// read: the design file read (and its digest taken) or the design drawn.
#include <fstream>
#include <memory>
#include <sstream>

#include "batch/cli/OptionError.h"
#include "batch/cli/Options.h"
#include "batch/design/Design.h"
#include "batch/design/Sensitivity.h"
#include "batch/design/Sha256.h"
#include "vcl/SysUtils.h"

namespace {

// Takes --design and --sensitivity from the command line in two stages. ReadDesignOption only
// checks that the values aren't empty, since a design depends on settings that may come later;
// SettleDesign, called once the options are complete, draws the design or reads its file and then
// applies the limits on runs and charts. AttachDesign is the other way in, for rows already in
// memory: it fills the gaps, stores the design and joins the same path at SettleDesign. Faults
// leave through Fail as a TOptionError.
[[noreturn]] void Fail(const std::string& what) { throw TOptionError(what); }

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) Fail("--design '" + name + "': cannot read the file");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) Fail("--design '" + name + "': cannot read the file");
  return text.str();
}

// "lhs:N" or "sobol:N": the kind and N; false for a file's name.
bool GeneratedDesign(const std::string& text, TDesign::TKind& kind, std::uint64_t& n) {
  std::string number;
  // The prefix decides, so a file whose name starts with lhs: or sobol: is taken for a drawn
  // design unless its path is written differently, such as ./lhs:5.
  if (text.rfind("lhs:", 0) == 0) {
    kind = TDesign::TKind::Lhs;
    number = text.substr(4);
  } else if (text.rfind("sobol:", 0) == 0) {
    kind = TDesign::TKind::Sobol;
    number = text.substr(6);
  } else {
    return false;
  }
  std::int32_t value = 0;
  try {
    value = StrToInt(number);
  } catch (const EConvertError&) {
    Fail("--design '" + text + "': '" + number + "' is not a whole number");
  }
  if (value < 1) Fail("--design '" + text + "': N must be 1 or more");
  n = static_cast<std::uint64_t>(value);
  return true;
}

const TValueList& ListOf(const TBatchOptions& o, int k) {
  const TValueList* lists[] = {&o.Min, &o.Max, &o.Officers, &o.CaughtChange, &o.NotCaughtChange};
  return *lists[k];
}

// The settings a design of rows leaves to the command line take one value each, and those
// it sets are not given there too. `source` names the design in messages.
void CheckDesignSettings(TBatchOptions& o, const TDesign& design, const std::string& source) {
  for (int k = 0; k < SettingCount; ++k) {
    // The design's rows replace the cross product, so a list here would have values that no row
    // uses.
    if (ListOf(o, k).Count() > 1) {
      Fail(std::string(SettingOptions[k]) + " '" + o.Given[SettingOptions[k]] + "': takes one " +
           "value with " + source + " (the design's rows are the configurations)");
    }
    // Given tells a setting typed by the user from one left at its default; only the former
    // conflicts with a column of the design.
    if (design.Sets(k) && o.Given.count(SettingOptions[k])) {
      Fail(std::string(SettingOptions[k]) + " '" + o.Given[SettingOptions[k]] +
           "': cannot be given with " + source + ", which sets " + SettingNames[k]);
    }
  }
}

std::shared_ptr<const TDesign> ReadDesignFile(TBatchOptions& o, const std::string& name) {
  const std::string text = ReadFile(name);
  auto design = std::make_shared<TDesign>(ReadDesignText(name, text, FixedSettings(o)));
  // The digest covers the same bytes that were parsed, read once, including a byte order mark if
  // there is one.
  design->Sha256 = Sha256Hex(text);
  CheckDesignSettings(o, *design, "--design '" + name + "'");
  return design;
}

}  // namespace

bool ReadDesignOption(const std::string& option, const std::function<std::string()>& value,
                      TBatchOptions& o) {
  if (option == "--design") {
    // Only checked here; SettleDesign takes the text from Given.
    if (value().empty()) Fail("--design '': give a file, lhs:N or sobol:N");
  } else if (option == "--sensitivity") {
    o.Sensitivity = value();
    if (o.Sensitivity.empty()) Fail("--sensitivity '': give one of the summary's columns");
  } else {
    return false;
  }
  return true;
}

void AttachDesign(TBatchOptions& o, TDesign design, const std::string& source) {
  for (TSettings& row : design.Rows) {
    for (int k = 0; k < SettingCount; ++k) {
      // Settings the design does not claim are overwritten, whatever the row held there. The check
      // that they have a single value follows below.
      if (!design.Sets(k))
        row[static_cast<std::size_t>(k)] = FixedSettings(o)[static_cast<std::size_t>(k)];
    }
  }
  CheckDesignSettings(o, design, source);
  o.Design = std::make_shared<const TDesign>(std::move(design));
  SettleDesign(o);
}

void SettleDesign(TBatchOptions& o) {
  const auto given = o.Given.find("--design");
  // A design already attached is kept, so calling this again does not draw or read a second time.
  if (given != o.Given.end() && !o.Design) {
    TDesign::TKind kind = TDesign::TKind::File;
    std::uint64_t n = 0;
    // The condition runs first and fills kind and n, which DrawDesign then uses.
    o.Design = GeneratedDesign(given->second, kind, n)
                   ? std::make_shared<const TDesign>(DrawDesign(o, kind, n, given->second))
                   : ReadDesignFile(o, given->second);
  }
  // Comes before the early return, so that --sensitivity is checked without a design too.
  CheckSensitivityOptions(o);
  if (!o.Design) return;
  const std::uint64_t repeats = static_cast<std::uint64_t>(std::max(o.Repeats, 1));
  // DrawDesign has made this test for drawn designs; files and attached rows meet it here first.
  if (o.Design->Configs() > MaxRuns / repeats) {
    Fail("--design '" + o.Design->Text + "': the sweep would hold more than " +
         std::to_string(MaxRuns) + " runs (configurations times repeats)");
  }
  if (!o.Plot.empty() && o.Sensitivity.empty()) {
    if (o.PlotKind == TPlotKind::Sweep || o.Design->Configs() > MaxPlotLines) {
      Fail("--plot '" + o.Plot + "': a chart of a design draws each configuration over the " +
           "periods, at most " + std::to_string(MaxPlotLines) + " (this design has " +
           std::to_string(o.Design->Configs()) + ")");
    }
    // Settled here so that the default choice by number of configurations cannot pick a sweep
    // chart for a design.
    o.PlotKind = TPlotKind::Periods;
  }
}
