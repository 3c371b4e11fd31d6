// The hub's store: classes, seats and every act a seat played, in SQLite (WAL,
// synchronous=FULL), each change committed before the call returns. Prepared statements only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The store could not do what was asked (a full disk, a file it may not write, a lock).
class TStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TClassRow {
  std::string Code;
  std::int64_t Created = 0;  // Unix time, milliseconds
  bool Locked = false, Paused = false, Ended = false;
  std::string Settings;  // the last assignment as JSON text, or empty
};

struct TSeatRow {
  std::string Code;
  std::int64_t Seat = 0;
  std::string Nick;
  std::string TokenHash;  // SHA-256 of the seat's token, hex: the token itself is not kept
  std::int64_t Joined = 0;
  bool Removed = false;
  std::string Settings;  // assigned to this seat, JSON text, or empty
};

// One act as played: what was clicked, and what the hub computed from it.
struct TActRow {
  std::string Code;
  std::int64_t Seat = 0;
  std::string Launch;
  std::int64_t Seq = 0;
  bool Reset = false;
  std::int32_t A = 0, B = 0, C = 0;
  std::int64_t At = 0;  // Unix time, milliseconds
  std::int32_t Violated = 0, Caught = 0, MinProb = 0, MaxProb = 0;
  std::int64_t ProbSum = 0;
};

struct TStoreContents {
  std::vector<TClassRow> Classes;  // in the order they were made
  std::vector<TSeatRow> Seats;     // by class, then seat
  std::vector<TActRow> Acts;       // in the order they were stored
};

class TStore {
 public:
  // Opens (or makes) the database file; throws TStoreError when it cannot.
  explicit TStore(const std::string& path);
  ~TStore();
  TStore(const TStore&) = delete;
  TStore& operator=(const TStore&) = delete;

  TStoreContents Load();
  void AddClass(const TClassRow& row);
  void UpdateClass(const TClassRow& row);  // locked, paused, ended, settings
  void AddSeat(const TSeatRow& row);
  void UpdateSeat(const TSeatRow& row);  // removed, settings
  void AddAct(const TActRow& row);
  // Several changes as one transaction: all of them stored, or (on a throw) none.
  void Atomically(const std::function<void()>& changes);
  // An open transaction, for changes gathered over a while and stored with one write to disk
  // (Commit) or none (Rollback). Atomically inside it joins it.
  void Begin();
  void Commit();
  void Rollback();

 private:
  sqlite3_stmt* Prepare(const char* sql);
  void Exec(const char* sql);
  [[noreturn]] void Fail(const char* what);

  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
  sqlite3_stmt *addClass_ = nullptr, *updateClass_ = nullptr, *addSeat_ = nullptr,
               *updateSeat_ = nullptr, *addAct_ = nullptr;
  int depth_ = 0;  // Atomically's nesting
};
