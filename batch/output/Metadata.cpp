// Writing the provenance as JSON (CSV on the Web) and as a caption.
// GCC 12 at -O3 warns wrongly about std::string's operator+ on a literal (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include "batch/output/Metadata.h"

#include <ctime>
#include <string_view>
#include <vector>

#include "batch/design/DesignTable.h"
#include "batch/engine/Sweep.h"
#include "batch/output/Columns.h"

namespace {

// A JSON string: quotes, backslashes and control characters escaped, and any byte that is
// not part of valid UTF-8 replaced by U+FFFD so the document stays valid.
std::string Json(std::string_view text) {
  std::string out = "\"";
  // Each pass takes one whole character or one bad byte, so a broken sequence yields one U+FFFD
  // per byte: a text ending in E2 82 gives two. After a replacement only that byte is skipped, and
  // the next is examined afresh.
  for (std::size_t i = 0; i < text.size();) {
    // Where plain char is signed, a byte from 0x80 up would be negative and pass for a control
    // character in the comparison below.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      static const char* const kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // The length of a well-formed sequence starting here, or 0.
      const std::size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                            : c >= 0xE0 && c <= 0xEF ? 3
                            : c >= 0xF0 && c <= 0xF4 ? 4
                                                     : 0;
      // The length is checked before any following byte is read, so a sequence cut off at the end
      // of the text is never read past. Stray continuation bytes, C0, C1 and F5 to FF have n = 0
      // and fail here.
      bool ok = n > 0 && i + n <= text.size();
      for (std::size_t k = 1; ok && k < n; ++k) {
        ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      }
      if (ok && n == 3) {
        const auto c1 = static_cast<unsigned char>(text[i + 1]);
        ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);  // overlong, surrogate
      }
      // A second byte below 0x90 after F0 is an overlong form; one from 0x90 up after F4 lies
      // beyond U+10FFFF, the last code point.
      if (ok && n == 4) {
        const auto c1 = static_cast<unsigned char>(text[i + 1]);
        ok = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
      }
      if (ok) {
        out.append(text.substr(i, n));
        i += n;
        continue;
      }
      out += "\xEF\xBF\xBD";
    }
    ++i;
  }
  return out + "\"";
}

}  // namespace

std::string ShellWord(const std::string& word) {
  // An empty word is quoted as '', since left bare it would vanish from the command line.
  const bool bare = !word.empty() && word.find_first_not_of(
                                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789-_=+:,./@%") == std::string::npos;
  if (bare) return word;
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

namespace {

// Option is both the flag and the key looked up in the options' Given map; Default is the text
// shown when that key is absent.
struct TSettingText {
  const char* Option;
  const char* Name;
  const char* Default;
};
// The order is a contract: Caption uses one index k for this table, for ListOf and for the
// design's Sets(k), so a reordering here must be made there too.
const TSettingText kSettings[] = {{"--min", "min", "5"},
                                  {"--max", "max", "95"},
                                  {"--officers", "officers", "5"},
                                  {"--caught-change", "caught change", "10"},
                                  {"--not-caught-change", "not caught change", "5"}};

// The text as typed, so a range such as 0:30:5 stays a range. fallback must not be null, as it
// becomes a std::string.
std::string Given(const TBatchOptions& o, const char* option, const char* fallback) {
  const auto it = o.Given.find(option);
  return it == o.Given.end() ? fallback : it->second;
}

// k must be 0 to 4 and is not checked. The reference points into o, which has to outlive it.
const TValueList& ListOf(const TBatchOptions& o, int k) {
  const TValueList* lists[] = {&o.Min, &o.Max, &o.Officers, &o.CaughtChange, &o.NotCaughtChange};
  return *lists[k];
}

// Presence is what counts, not the value: a given seed of 0 is written as 0, while no seed gives
// null for both members and the other derivation text.
std::string SeedJson(const TBatchOptions& o) {
  std::string out = "{\n    \"given\": ";
  out += o.Seed ? Json(Given(o, "--seed", "")) : "null";
  out += ",\n    \"value\": " + (o.Seed ? std::to_string(*o.Seed) : std::string("null"));
  const std::string s = std::to_string(o.Seed.value_or(0));
  out += ",\n    \"derivation\": ";
  out += Json(o.Seed ? "run r starts its generator in state SplitMix64(" + s + " * 2^32 + r)"
                     : "run 0 starts where the window starts; run r > 0 starts its generator in "
                       "state SplitMix64(0 * 2^32 + r)");
  return out + "\n  }";
}

// The design the configurations came from: its kind, as given, and a file's SHA-256.
std::string DesignJson(const TBatchOptions& o) {
  // The design is dereferenced unchecked, so callers must first test that there is one, as
  // SettingsJson does.
  const TDesign& d = *o.Design;
  // Indexed by the kind's enumerator value, so the names must follow the order of TDesign::TKind.
  const char* const kinds[] = {"file", "lhs", "sobol", "given"};
  std::string out = "{\"kind\": " + Json(kinds[static_cast<int>(d.Kind)]);
  if (d.Kind != TDesign::TKind::Given) out += ", \"given\": " + Json(d.Text);
  if (!d.Sha256.empty()) out += ", \"sha256\": " + Json(d.Sha256);
  if (d.Base > 0) out += ", \"n\": " + std::to_string(d.Base);
  std::string settings;
  for (int k : d.Settings) settings += (settings.empty() ? "" : ", ") + Json(SettingNames[k]);
  out += ", \"settings\": [" + settings + "]";
  return out + ", \"configurations\": " + std::to_string(d.Configs()) + "}";
}

std::string SettingsJson(const TBatchOptions& o, int threads) {
  std::string out = "{\n";
  for (const TSettingText& s : kSettings) {
    // Adding 2 skips the leading dashes, so "--min" is written under "min". The value is a JSON
    // string even for a plain number, because it may be a list or a range.
    out += "    " + Json(s.Option + 2) + ": " + Json(Given(o, s.Option, s.Default)) + ",\n";
  }
  // The value goes in as it stands, so it must already be JSON: callers pass text through Json,
  // and numbers, booleans and null directly.
  const auto add = [&out](const char* name, const std::string& value) {
    out += "    " + Json(name) + ": " + value + ",\n";
  };
  const auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
  add("periods", std::to_string(o.Periods));
  add("repeats", std::to_string(o.Repeats));
  add("record", Json(o.Record.Text()));
  add("aggregate", flag(o.Aggregate));
  add("cells", flag(o.Cells));
  add("summary", flag(o.Summary));
  add("deterred-at", o.DeterredAt ? std::to_string(*o.DeterredAt) : "null");
  add("shard", Json(std::to_string(o.ShardIndex) + "/" + std::to_string(o.ShardCount)));
  add("threads", std::to_string(threads));
  // (Only when given: the files of a grid sweep stay as they were.)
  if (o.Design) add("design", DesignJson(o));
  if (!o.Sensitivity.empty()) add("sensitivity", Json(o.Sensitivity));
  add("output", o.Output.empty() ? "null" : Json(o.Output));
  add("plot", o.Plot.empty() ? "null" : Json(o.Plot));
  if (!o.Plot.empty()) {
    add("plot-kind", Json(o.PlotKind == TPlotKind::Sweep ? "sweep" : "periods"));
    // Without a band given, a sweep chart is recorded with the confidence interval and a periods
    // chart with the standard deviation.
    const TBand band = o.Band.value_or(o.PlotKind == TPlotKind::Sweep ? TBand::Ci : TBand::Sd);
    add("band", Json(band == TBand::Sd ? "sd" : "ci"));
  }
  // Every member ends in a comma and a line feed, so two characters go. The five settings are
  // always written, so the cut cannot reach the opening brace.
  out.resize(out.size() - 2);  // the last comma
  return out + "\n  }";
}

// The provenance members shared by both documents, each line ending in ",\n".
std::string Provenance(const TBatchOptions& o, const TProvenance& p, const char* title) {
  // The command is recorded twice: as one line quoted for a shell, and as an array holding each
  // argument exactly, without the program's name.
  std::string commandLine = ShellWord(p.Program);
  std::string arguments = "[";
  for (const std::string& a : o.Args) {
    commandLine += " " + ShellWord(a);
    arguments += (arguments.size() > 1 ? ", " : "") + Json(a);
  }
  arguments += "]";
  // Both are built again from the options just to be counted: the configurations are those of the
  // whole sweep, the runs only those of this shard.
  const TSweep sweep(o);
  const TShard shard(sweep, o);
  std::string out;
  out += "  \"dc:title\": " + Json(title) + ",\n";
  out += "  \"dc:description\": " + Json(Caption(o)) + ",\n";
  out += "  \"dc:creator\": " + Json("deterrence-batch " + p.Version) + ",\n";
  out += "  \"dc:created\": " + Json(p.Created) + ",\n";
  out += "  \"schema:name\": \"deterrence-batch\",\n";
  out += "  \"schema:softwareVersion\": " + Json(p.Version) + ",\n";
  out += "  \"schema:commandLine\": " + Json(commandLine) + ",\n";
  out += "  \"schema:arguments\": " + arguments + ",\n";
  out += "  \"schema:seed\": " + SeedJson(o) + ",\n";
  out += "  \"schema:settings\": " + SettingsJson(o, p.Threads) + ",\n";
  out += "  \"schema:configurations\": " + std::to_string(sweep.Configs()) + ",\n";
  out += "  \"schema:runs\": " + std::to_string(shard.Runs()) + ",\n";
  return out;
}

// A column of the header with its type and meaning.
std::string ColumnJson(const TColumn& c) {
  // The empty string is declared as null, so a reader takes an empty field as a missing value.
  return "      {\"name\": " + Json(c.Name) + ", \"titles\": " + Json(c.Name) +
         ", \"datatype\": " + Json(TypeName(c.Type)) +
         ", \"null\": \"\", \"dc:description\": " + Json(c.Meaning) + "}";
}

// The order of the tests matters: sensitivity wins over everything, and summary is tested before
// aggregate because the two can be combined.
std::string TableTitle(const TBatchOptions& o) {
  if (!o.Sensitivity.empty()) {
    return "Deterrence model: first-order and total Sobol indices of " + o.Sensitivity;
  }
  if (o.Summary) {
    return o.Aggregate ? "Deterrence model: the outcomes of each configuration's runs"
                       : "Deterrence model: the outcomes of each run";
  }
  if (o.Aggregate) return "Deterrence model: each configuration's runs per period";
  return o.Cells ? "Deterrence model: each probationer per period of each run"
                 : "Deterrence model: each run per period";
}

}  // namespace

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  const std::tm* utc = std::gmtime(&now);  // called once, from main, before any worker starts
  // Starts empty, so a failed conversion returns an empty string. The finished text has 20
  // characters and its end mark.
  char text[32] = "";
  if (utc) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc);
  return text;
}

std::string Caption(const TBatchOptions& o) {
  std::string swept, fixed, over;
  // A design's settings: a file's by their names, a drawn one's with the values it spans.
  const bool drawn = o.Design && (o.Design->Kind == TDesign::TKind::Lhs ||
                                  o.Design->Kind == TDesign::TKind::Sobol);
  for (int k = 0; k < 5; ++k) {
    const bool inDesign = o.Design && o.Design->Sets(k);
    // Settings from a file or given design are left out here, as Describe() speaks for the design
    // below.
    if (inDesign && !drawn) continue;
    // With a design, a setting outside it always counts as fixed; without one, a setting is swept
    // when its list holds more than one value.
    std::string& part = inDesign ? over : !o.Design && ListOf(o, k).Count() > 1 ? swept : fixed;
    if (!part.empty()) part += ", ";
    part +=
        std::string(kSettings[k].Name) + " " + Given(o, kSettings[k].Option, kSettings[k].Default);
  }
  if (o.Design) swept = o.Design->Describe() + (over.empty() ? "" : " over " + over);
  std::string caption = swept.empty() ? fixed : swept + "; " + fixed;
  caption += "; " + std::to_string(o.Periods) + (o.Periods == 1 ? " period, " : " periods, ") +
             std::to_string(o.Repeats) + (o.Repeats == 1 ? " repeat" : " repeats");
  caption += o.Seed ? "; seed " + Given(o, "--seed", "") : "; no seed (the window's start)";
  if (o.ShardCount > 1) {
    caption += "; shard " + std::to_string(o.ShardIndex) + "/" + std::to_string(o.ShardCount);
  }
  return caption;
}

std::string TableMetadata(const TBatchOptions& o, const TProvenance& p, const std::string& url,
                          std::uint64_t rows) {
  std::string out =
      "{\n  \"@context\": [\"http://www.w3.org/ns/csvw\", {\"@language\": \"en\"}],\n";
  out += "  \"url\": " + Json(url) + ",\n";
  // The title is a temporary, which lives until this statement ends, long enough for Provenance to
  // copy it.
  out += Provenance(o, p, TableTitle(o).c_str());
  out += "  \"schema:rowCount\": " + std::to_string(rows) + ",\n";
  out +=
      "  \"dialect\": {\"header\": true, \"headerRowCount\": 1, \"delimiter\": \",\", "
      "\"lineTerminators\": [\"\\n\"]},\n";
  out += "  \"tableSchema\": {\n    \"columns\": [\n";
  // The columns come from the same options as the CSV, so the schema follows what those options
  // select.
  out += TableColumnsJson(CsvColumns(o));
  out += "\n    ]\n  }\n}\n";
  return out;
}

std::string TableColumnsJson(const std::vector<TColumn>& columns) {
  std::string out;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out += ",\n";
    out += ColumnJson(columns[i]);
  }
  return out;
}

std::string JsonText(std::string_view text) { return Json(text); }

std::string ChartMetadata(const TBatchOptions& o, const TProvenance& p) {
  std::string out =
      "{\n  \"@context\": [\"http://www.w3.org/ns/csvw\", {\"@language\": \"en\"}],\n";
  out += Provenance(o, p, "Deterrence model: a chart of a sweep");
  // Provenance leaves a comma and a line feed for a member to follow; none does here, and JSON
  // allows no trailing comma.
  out.resize(out.size() - 2);
  return out + "\n}\n";
}

std::string DescribedUrl(const std::string& metadataPath) {
  // Without a separator find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
  // name.
  std::string name = metadataPath.substr(metadataPath.find_last_of("/\\") + 1);
  // The longer suffix is tried first; otherwise "x.csv-metadata.json" would lose only ".json" and
  // end as "x.csv-metadata".
  for (const std::string_view suffix : {"-metadata.json", ".json"}) {
    // The name must be longer than the suffix, so a file called just ".json" keeps its name
    // instead of becoming empty.
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      name.resize(name.size() - suffix.size());
      break;
    }
  }
  return name;
}
