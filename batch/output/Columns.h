// The CSV's columns, written once: each name, its type and its meaning. The header line, the
// metadata's table schema, the recorders and the page's history all read them from here.
#pragma once
#include <string>
#include <vector>

struct TBatchOptions;

// The types of CSV on the Web ("integer", "decimal", "string").
enum class TColumnType { Integer, Decimal, String };

struct TColumn {
  std::string Name;
  TColumnType Type;
  std::string Meaning;
};

// "integer", "decimal" or "string".
const char* TypeName(TColumnType type);

// The header line: the names separated by commas, with its line end.
std::string HeaderLine(const std::vector<TColumn>& columns);

// Each output kind's columns, in their order.
std::vector<TColumn> RunColumns();   // a row per run and recorded period
std::vector<TColumn> CellColumns();  // a row per probationer of each of those
// A row per configuration and recorded period: each quantity's mean and sd across the runs.
std::vector<TColumn> AggregateColumns();
// A row per run (--summary), with deterred_at when --deterred-at is given.
std::vector<TColumn> SummaryColumns(bool deterred);
// A row per configuration (--summary --aggregate): each outcome's mean, sd and 95 % interval.
std::vector<TColumn> SummaryAggregateColumns(bool deterred);

// The columns the options write.
std::vector<TColumn> CsvColumns(const TBatchOptions& options);
// Their header line.
std::string CsvHeader(const TBatchOptions& options);
