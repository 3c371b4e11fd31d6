// Splitting the engine's CSV lines into typed columns, with the types the metadata gives.
#include "ColumnTable.h"

#include <charconv>
#include <limits>
#include <stdexcept>

#include "batch/output/Metadata.h"
#include "model/ProbationModel.h"

TColumnTable::TColumnTable(bool aggregate, std::uint64_t rows)
    : aggregate_(aggregate),
      expected_(rows),
      sink_([this](std::string_view line, std::uint64_t index) { Line(line, index); }) {}

namespace {

[[noreturn]] void Unreadable(std::string_view line) {
  throw std::logic_error("the engine wrote a row the module cannot read: " + std::string(line));
}

}  // namespace

void TColumnTable::Line(std::string_view line, std::uint64_t index) {
  if (index == 0) {
    for (std::size_t begin = 0; begin <= line.size();) {
      const std::size_t comma = std::min(line.find(',', begin), line.size());
      TColumn column;
      column.Name = std::string(line.substr(begin, comma - begin));
      const std::string type = DescribeColumn(column.Name, aggregate_).Type;
      column.Type = type == "integer"   ? TColumn::TType::Integer
                    : type == "decimal" ? TColumn::TType::Decimal
                    : column.Name == "status" ? TColumn::TType::Status
                                              : TColumn::TType::Text;
      const auto reserve = static_cast<std::size_t>(expected_);
      switch (column.Type) {
        case TColumn::TType::Integer: column.Integers.reserve(reserve); break;
        case TColumn::TType::Decimal: column.Decimals.reserve(reserve); break;
        case TColumn::TType::Status: column.Codes.reserve(reserve); break;
        case TColumn::TType::Text: column.Texts.reserve(reserve); break;
      }
      columns_.push_back(std::move(column));
      begin = comma + 1;
    }
    return;
  }
  const char* p = line.data();
  const char* const end = p + line.size();
  for (TColumn& column : columns_) {
    const char* comma = p;
    while (comma < end && *comma != ',') ++comma;
    const std::string_view field(p, static_cast<std::size_t>(comma - p));
    switch (column.Type) {
      case TColumn::TType::Integer: {
        std::int64_t value = 0;
        if (field.empty() && !column.Nullable) {
          column.Nullable = true;
          column.Missing.reserve(column.Integers.capacity());
          column.Missing.assign(column.Integers.size(), 0);
        } else if (!field.empty() && std::from_chars(p, comma, value).ptr != comma) {
          Unreadable(line);
        }
        column.Integers.push_back(value);
        if (column.Nullable) column.Missing.push_back(field.empty());
        break;
      }
      case TColumn::TType::Decimal: {
        double value = std::numeric_limits<double>::quiet_NaN();
        if (!field.empty() && std::from_chars(p, comma, value).ptr != comma) Unreadable(line);
        column.Decimals.push_back(value);
        break;
      }
      case TColumn::TType::Status:
        column.Codes.push_back(static_cast<std::int8_t>(field == "compliant" ? StatusCompliant
                                                        : field == "violated" ? StatusViolated
                                                                              : StatusCaught));
        break;
      case TColumn::TType::Text:
        column.Texts.emplace_back(field);
        break;
    }
    p = comma < end ? comma + 1 : end;
  }
  ++rows_;
}
