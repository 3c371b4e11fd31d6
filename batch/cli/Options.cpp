// Reading deterrence-batch's command line.
#include "batch/cli/Options.h"

#include <set>

#include "batch/cli/IntegerText.h"
#include "vcl/SysUtils.h"

namespace {

// Turns the argument list into TBatchOptions or throws TOptionError. ParseOptions walks the
// arguments once, splits --name=value, and offers what is not a plain flag to ReadOutputOption
// before trying its own branches. Values are fetched through the value lambda, which may move the
// loop on to the next argument. Checks that involve several options wait until the loop has ended,
// and --help or --version skips them.
[[noreturn]] void OutOfRange(const std::string& option, const std::string& text, std::int64_t least,
                             std::int64_t most) {
  throw TOptionError(option + " '" + text + "': must be from " + std::to_string(least) + " to " +
                     std::to_string(most));
}

// A number from least to most; text of a whole number beyond 32 bits is out of range too.
std::int32_t InRange(const std::string& option, const std::string& text, std::int32_t least,
                     std::int32_t most) {
  std::int32_t value = 0;
  try {
    value = StrToInt(text);
  } catch (const EConvertError&) {
    // StrToInt has failed in both cases, so the form of the text picks the message: 99999999999 is
    // out of range, 12z is not a whole number.
    if (IsIntegerText(text)) OutOfRange(option, text, least, most);
    throw TOptionError(option + " '" + text + "': not a whole number");
  }
  if (value < least || value > most) OutOfRange(option, text, least, most);
  return value;
}

std::int32_t WholeNumber(const std::string& option, const std::string& text) {
  return InRange(option, text, INT32_MIN, INT32_MAX);
}

// "K/N" with 0 <= K < N.
void ReadShard(const std::string& text, TBatchOptions& options) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) {
    throw TOptionError("--shard '" + text + "': give K/N, the shard K of N counted from 0");
  }
  // Only the first slash splits, so in 1/2/3 the part after it is 2/3, which fails here as not a
  // whole number.
  const std::int32_t count = WholeNumber("--shard", text.substr(slash + 1));
  const std::int32_t index = WholeNumber("--shard", text.substr(0, slash));
  if (count < 1 || index < 0 || index >= count) {
    throw TOptionError("--shard '" + text + "': K/N needs N >= 1 and 0 <= K < N");
  }
  // Both numbers are known to be non-negative here, so the casts keep their values.
  options.ShardIndex = static_cast<std::uint32_t>(index);
  options.ShardCount = static_cast<std::uint32_t>(count);
}

// The runs of the sweep, counted setting by setting so that the message names the option
// that takes it past MaxRuns.
void CheckSweepSize(const TBatchOptions& o, const std::vector<std::string>& given) {
  const std::pair<const char*, std::uint64_t> counts[] = {
      {"--min", o.Min.Count()},
      {"--max", o.Max.Count()},
      {"--officers", o.Officers.Count()},
      {"--caught-change", o.CaughtChange.Count()},
      {"--not-caught-change", o.NotCaughtChange.Count()},
      {"--repeats", static_cast<std::uint64_t>(o.Repeats)}};
  std::uint64_t runs = 1;
  for (const auto& [option, count] : counts) {
    // A zero would also divide by zero below. --repeats comes last, so the settings have been
    // checked by then even when it is 0.
    if (count == 0) return;  // no runs at all (--repeats 0)
    // Dividing the limit avoids overflowing the product: with 2^20 runs so far and a count of
    // 2^13, the limit allows 2^19 and the option is refused.
    if (runs > MaxRuns / count) {
      std::string text;
      for (std::size_t i = 0; i + 1 < given.size(); ++i) {
        if (given[i] == option) text = given[i + 1];
      }
      throw TOptionError(std::string(option) + " '" + text + "': the sweep would hold more than " +
                         std::to_string(MaxRuns) + " runs (settings times repeats)");
    }
    runs *= count;
  }
}

}  // namespace

TBatchOptions ParseOptions(const std::vector<std::string>& args) {
  TBatchOptions o;
  o.Args = args;
  std::vector<std::string> given;  // option, value pairs as read, for messages
  std::set<std::string> seen;      // the options with a value read so far
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::optional<std::string> inlineValue;
    if (option.rfind("--", 0) == 0) {
      // Only the first = splits, so --output=a=b names the file a=b. Options with a single dash
      // are not split, and -o=x ends as an unknown option.
      if (const std::size_t eq = option.find('='); eq != std::string::npos) {
        inlineValue = option.substr(eq + 1);
        option.resize(eq);
      }
    }
    const auto flag = [&] {
      if (inlineValue) throw TOptionError(option + " '" + *inlineValue + "': takes no value");
    };
    if (option == "--help" || option == "-h") {
      flag();
      o.Help = true;
      continue;
    }
    if (option == "--version") {
      flag();
      o.Version = true;
      continue;
    }
    if (option == "--aggregate") {
      flag();
      o.Aggregate = true;
      continue;
    }
    if (option == "--cells") {
      flag();
      o.Cells = true;
      continue;
    }
    // Call this at most once per option: a second call would report a repeat. -o and --output
    // share one entry in seen, so giving both is refused. The next argument is taken as it stands,
    // even with a leading dash, which lets --min be followed by -5.
    const auto value = [&]() -> std::string {
      // Each of these takes one value: a second one would silently win over the first.
      if (!seen.insert(option == "-o" ? "--output" : option).second) {
        throw TOptionError(option + ": given more than once");
      }
      if (inlineValue) return o.Given[option] = *inlineValue;
      if (i + 1 >= args.size()) throw TOptionError(option + ": needs a value");
      return o.Given[option] = args[++i];
    };
    TValueList* list = option == "--min"                 ? &o.Min
                       : option == "--max"               ? &o.Max
                       : option == "--officers"          ? &o.Officers
                       : option == "--caught-change"     ? &o.CaughtChange
                       : option == "--not-caught-change" ? &o.NotCaughtChange
                                                         : nullptr;
    // It fetches the value itself when the option is one of its own; when it returns false,
    // nothing has been consumed and the branches below can still read it.
    if (ReadOutputOption(option, flag, value, o)) continue;
    if (list) {
      // Kept in a variable because the text is needed twice and value() may be called only once.
      const std::string text = value();
      *list = ParseValueList(option, text);
      given.insert(given.end(), {option, text});
    } else if (option == "--periods") {
      o.Periods = InRange(option, value(), 0, MaxPeriods);
    } else if (option == "--repeats") {
      const std::string text = value();
      o.Repeats = InRange(option, text, 0, INT32_MAX);
      given.insert(given.end(), {option, text});
    } else if (option == "--seed") {
      // A negative seed keeps its bit pattern: -1 becomes 4294967295.
      o.Seed = static_cast<std::uint32_t>(WholeNumber(option, value()));
    } else if (option == "--threads") {
      o.Threads = InRange(option, value(), 1, MaxThreads);
    } else if (option == "--shard") {
      ReadShard(value(), o);
    } else if (option == "--output" || option == "-o" || option == "--plot") {
      const std::string text = value();
      if (text.empty()) throw TOptionError(option + " '': needs a file name");
      if (option == "--plot") {
        o.Plot = text;
      } else {
        o.Output = text == "-" ? std::string() : text;  // "-": standard output
      }
    } else if (option.rfind("-", 0) == 0 && option.size() > 1) {
      // A lone dash fails the length test above and is reported as an unexpected argument instead.
      throw TOptionError(option + ": unknown option (see --help)");
    } else {
      throw TOptionError("'" + option + "': unexpected argument (options start with --)");
    }
  }
  // Returning here lets --help work beside options that conflict; a bad value read in the loop has
  // already thrown.
  if (o.Help || o.Version) return o;
  if (o.Aggregate && o.Cells) {
    throw TOptionError(
        "--cells: cannot be given with --aggregate (one row per probationer "
        "is per run)");
  }
  // An empty Output means standard output and an empty Plot no chart, so two empty names are not a
  // clash.
  if (!o.Output.empty() && o.Output == o.Plot) {
    throw TOptionError("--plot '" + o.Plot + "': the same file as --output");
  }
  if (o.Output.empty() && o.Plot == "-") {
    throw TOptionError("--plot '-': standard output already takes the CSV (give --output FILE)");
  }
  // Comes first so that the settings are within MaxRuns before CheckOutputOptions builds a TSweep
  // from them.
  CheckSweepSize(o, given);
  CheckOutputOptions(o);
  return o;
}
