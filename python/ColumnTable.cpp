// Splitting the engine's CSV lines into typed columns, with the types the CSV's columns have.
#include "ColumnTable.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "model/ProbationModel.h"

// Turns a stream of CSV bytes into typed columns. Write cuts the bytes into lines, carrying an
// unfinished one over in partial_; the first line goes to Header, which makes and reserves the
// columns, and later ones go to Row, which appends one value to each column. Row depends on that
// order, since columns_ is empty until Header has run.
TColumnTable::TColumnTable(std::vector<TColumn> columns, std::uint64_t rows)
    : csvColumns_(std::move(columns)), expected_(rows) {}

namespace {

[[noreturn]] void Unreadable(const char* p, const char* end) {
  throw std::logic_error("the engine wrote a row the module cannot read: " +
                         std::string(p, static_cast<std::size_t>(end - p)));
}

// A whole number in [p, end), as the engine writes it (an optional '-', digits).
bool ReadInteger(const char* p, const char* end, std::int64_t& value) {
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  // An empty field or a lone '-' has no digits and is refused.
  if (p == end) return false;
  std::uint64_t magnitude = 0;
  for (; p < end; ++p) {
    // Characters below '0' wrap to large unsigned values, so the single test against 9 refuses
    // them too: '.' gives 4294967294.
    const unsigned digit = static_cast<unsigned>(*p - '0');
    if (digit > 9) return false;
    magnitude = magnitude * 10 + digit;
  }
  // Negating in uint64_t also covers the lowest int64_t, whose magnitude 2^63 has no positive
  // int64_t.
  value =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

}  // namespace

void TColumnTable::Write(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  // The carried-over line is finished first. If "12,3" is followed by "4\\n5,", the row read here
  // is "12,34", and the loop below keeps "5,".
  if (!partial_.empty()) {
    const char* newline = static_cast<const char*>(std::memchr(p, '\n', bytes.size()));
    if (!newline) {
      partial_.append(p, end);
      return;
    }
    partial_.append(p, newline);
    if (header_) {
      Row(partial_.data(), partial_.data() + partial_.size());
    } else {
      Header(partial_);
    }
    partial_.clear();
    p = newline + 1;
  }
  while (p < end) {
    const char* newline =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!newline) {
      // Text after the last newline waits here and is not counted as a row, so a line must end in
      // '\\n' to be stored.
      partial_.assign(p, end);
      return;
    }
    if (header_) {
      Row(p, newline);
    } else {
      Header(std::string_view(p, static_cast<std::size_t>(newline - p)));
    }
    p = newline + 1;
  }
}

void TColumnTable::Header(std::string_view line) {
  header_ = true;
  // For "run,min" the fields start at 0 and 4; begin then becomes 8, past the length 7, and the
  // loop ends. The <= keeps an empty name after a trailing comma.
  for (std::size_t begin = 0; begin <= line.size();) {
    const std::size_t comma = std::min(line.find(',', begin), line.size());
    TArrayColumn column;
    column.Name = std::string(line.substr(begin, comma - begin));
    // A name absent from csvColumns_ stays String and so becomes Text, or Status if it is called
    // "status".
    TColumnType type = TColumnType::String;
    for (const TColumn& c : csvColumns_) {
      if (c.Name == column.Name) type = c.Type;
    }
    column.Type = type == TColumnType::Integer   ? TArrayColumn::TType::Integer
                  : type == TColumnType::Decimal ? TArrayColumn::TType::Decimal
                  : column.Name == "status"      ? TArrayColumn::TType::Status
                                                 : TArrayColumn::TType::Text;
    const auto reserve = static_cast<std::size_t>(expected_);
    switch (column.Type) {
      case TArrayColumn::TType::Integer:
        column.Integers.reserve(reserve);
        break;
      case TArrayColumn::TType::Decimal:
        column.Decimals.reserve(reserve);
        break;
      case TArrayColumn::TType::Status:
        column.Codes.reserve(reserve);
        break;
      case TArrayColumn::TType::Text:
        column.Texts.reserve(reserve);
        break;
    }
    columns_.push_back(std::move(column));
    begin = comma + 1;
  }
}

void TColumnTable::Row(const char* p, const char* const end) {
  const char* const line = p;
  for (TArrayColumn& column : columns_) {
    const char* comma = p;
    while (comma < end && *comma != ',') ++comma;
    switch (column.Type) {
      case TArrayColumn::TType::Integer: {
        std::int64_t value = 0;
        // The mask starts at the first empty field. If that is in the third row, Missing first
        // gets two zeros for the rows before it, then the 1 pushed below.
        if (comma == p && !column.Nullable) {
          column.Nullable = true;
          column.Missing.reserve(column.Integers.capacity());
          column.Missing.assign(column.Integers.size(), 0);
        } else if (comma != p && !ReadInteger(p, comma, value)) {
          Unreadable(line, end);
        }
        // An empty field still stores a 0, which keeps Integers and Missing the same length as the
        // row count.
        column.Integers.push_back(value);
        if (column.Nullable) column.Missing.push_back(comma == p);
        break;
      }
      case TArrayColumn::TType::Decimal: {
        double value = std::numeric_limits<double>::quiet_NaN();
        // The number must fill the field: for "1.5x" parsing stops at the x, short of the comma,
        // and the row is refused.
        if (comma != p && std::from_chars(p, comma, value).ptr != comma) Unreadable(line, end);
        column.Decimals.push_back(value);
        break;
      }
      case TArrayColumn::TType::Status: {
        const std::string_view word(p, static_cast<std::size_t>(comma - p));
        // Two words are compared and any other text takes StatusCaught, so a new status word needs
        // its own case here.
        column.Codes.push_back(static_cast<std::int8_t>(word == "compliant"  ? StatusCompliant
                                                        : word == "violated" ? StatusViolated
                                                                             : StatusCaught));
        break;
      }
      case TArrayColumn::TType::Text:
        column.Texts.emplace_back(p, comma);
        break;
    }
    // At the end of the line p stays at end, so columns without a field read as empty.
    p = comma < end ? comma + 1 : end;
  }
  ++rows_;
}
