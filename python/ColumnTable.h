// The engine's rows as typed columns: each line the engine writes is split into the columns
// its header names, integers and decimals stored as numbers in growing arrays, so that the
// module hands NumPy whole columns and never a Python object per row.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/output/ByteSink.h"
#include "batch/output/Columns.h"

// A vector whose resize leaves new elements uninitialised: a table is reserved at its full
// length and written once, and its pages are touched only as rows arrive.
template <class T>
struct TDefaultInit : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TDefaultInit<U>;
  };
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
template <class T>
using TArray = std::vector<T, TDefaultInit<T>>;

struct TArrayColumn {
  // Integer and Decimal as the CSV's columns are typed (output/Columns.h); Status is the cells'
  // status word, kept as its code (deterrence.COMPLIANT, VIOLATED, CAUGHT); Text any other string.
  enum class TType { Integer, Decimal, Status, Text };
  std::string Name;
  TType Type = TType::Integer;
  TArray<std::int64_t> Integers;
  TArray<double> Decimals;  // NaN where the field is empty
  TArray<std::int8_t> Codes;
  std::vector<std::string> Texts;
  // For Integer columns, made on the first empty field (Nullable): 1 where the field is empty.
  bool Nullable = false;
  TArray<std::uint8_t> Missing;
};

// The engine's sink: it reads the lines as they come, in the engine's writing thread (a line
// cut between two writes is kept until its end comes).
class TColumnTable : public TByteSink {
 public:
  // columns: the CSV's, whose types the arrays take (output/Columns.h); rows: the rows
  // expected, reserved up front so that the arrays never move while they fill.
  TColumnTable(std::vector<TColumn> columns, std::uint64_t rows);

  void Write(std::string_view bytes) override;
  TByteSink& Sink() { return *this; }
  std::vector<TArrayColumn>& Columns() { return columns_; }
  std::uint64_t Rows() const { return rows_; }

 private:
  void Header(std::string_view line);
  void Row(const char* p, const char* end);

  std::vector<TColumn> csvColumns_;
  std::uint64_t expected_, rows_ = 0;
  bool header_ = false;
  std::vector<TArrayColumn> columns_;
  std::string partial_;
};
