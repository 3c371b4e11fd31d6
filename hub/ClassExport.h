// A class's data for the teacher to take home: the class CSV (every seat's rows as its
// student's page writes them, after `seat,student`) and its metadata in the form
// deterrence-batch gives its own CSV files (CSV on the Web).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TExportSeat {
  std::int64_t Seat;
  std::string Nick;
  const std::string* Rows;  // the page's rows, each ending in '\n', without a header
};

// The header `seat,student,` + the page's columns.
std::string ClassCsvHeader();
std::string ClassCsvText(const std::vector<TExportSeat>& seats);
std::string ClassMetadataText(const std::string& code, std::int64_t createdMs, std::uint64_t rows);
// A nickname as a CSV field: a leading ' where a spreadsheet would read a formula, and
// quoted where it holds a comma, a quote or a line end.
std::string CsvNick(const std::string& nick);
