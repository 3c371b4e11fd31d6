// Provenance of every file deterrence-batch writes: a CSV's description in the W3C "CSV on
// the Web" form (FILE-metadata.json), the same for a chart's <metadata>, and a one-line
// caption of the settings and seed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/cli/Options.h"
#include "batch/output/Columns.h"

// What the command line alone does not say.
struct TProvenance {
  std::string Program;  // as it was started (argv[0])
  std::string Version;
  std::string Created;  // UTC, ISO 8601
  int Threads = 1;
};

// A word as a POSIX shell reads it back: bare when safe, else in single quotes (the
// command line in the metadata, and on the page's experiments).
std::string ShellWord(const std::string& word);

// Now, UTC, as "2026-01-31T12:00:00Z".
std::string UtcNow();

// "officers 0:30:5, caught change 5,10; min 5, max 95, not caught change 5; 100 periods,
// 50 repeats; seed 1": the swept settings, those held fixed, the runs and the seed.
std::string Caption(const TBatchOptions& options);

// The CSV's metadata document: url is the CSV's name relative to the document, rows the
// number of rows under the header.
std::string TableMetadata(const TBatchOptions& options, const TProvenance& provenance,
                          const std::string& url, std::uint64_t rows);

// The columns as the metadata's tableSchema lists them, each with its type and meaning,
// separated by ",\n".
std::string TableColumnsJson(const std::vector<TColumn>& columns);
// text as a JSON string (invalid UTF-8 replaced by U+FFFD).
std::string JsonText(std::string_view text);

// The same provenance without the table, for a chart.
std::string ChartMetadata(const TBatchOptions& options, const TProvenance& provenance);

// The CSV file a metadata file describes: "x.csv" for "dir/x.csv-metadata.json", else the
// metadata file's name without ".json".
std::string DescribedUrl(const std::string& metadataPath);
