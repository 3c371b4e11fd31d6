// The store over SQLite's C interface: one connection, statements prepared once, values bound.
#include "Store.h"

#include <sqlite3.h>

namespace {

const char* const Schema = R"(
CREATE TABLE IF NOT EXISTS classes (
  code TEXT PRIMARY KEY, created INTEGER NOT NULL, locked INTEGER NOT NULL,
  paused INTEGER NOT NULL, ended INTEGER NOT NULL, settings TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS seats (
  code TEXT NOT NULL REFERENCES classes(code), seat INTEGER NOT NULL, nick TEXT NOT NULL,
  token TEXT NOT NULL UNIQUE, joined INTEGER NOT NULL, removed INTEGER NOT NULL,
  settings TEXT NOT NULL, PRIMARY KEY (code, seat));
CREATE TABLE IF NOT EXISTS acts (
  code TEXT NOT NULL, seat INTEGER NOT NULL, launch TEXT NOT NULL, seq INTEGER NOT NULL,
  reset INTEGER NOT NULL, a INTEGER NOT NULL, b INTEGER NOT NULL, c INTEGER NOT NULL,
  at INTEGER NOT NULL, violated INTEGER NOT NULL, caught INTEGER NOT NULL,
  prob_sum INTEGER NOT NULL, min_prob INTEGER NOT NULL, max_prob INTEGER NOT NULL,
  PRIMARY KEY (code, seat, launch, seq), FOREIGN KEY (code, seat) REFERENCES seats(code, seat));
)";

// Binds values to a statement's parameters 1, 2, ... and resets it when done.
class TBinder {
 public:
  explicit TBinder(sqlite3_stmt* s) : s_(s) {}
  ~TBinder() {
    // A statement that has been stepped refuses new bindings until it is reset, so this runs on a
    // throw too and leaves it ready for the next row.
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  TBinder& operator()(std::int64_t v) {
    // Parameters count from 1, hence the increment first: the third value in a chain lands on the
    // third question mark. Bools and 32-bit fields widen to this overload.
    sqlite3_bind_int64(s_, ++n_, v);
    return *this;
  }
  TBinder& operator()(const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the string need not outlive the call.
    sqlite3_bind_text(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return sqlite3_step(s_); }

 private:
  sqlite3_stmt* s_;
  int n_ = 0;
};

std::string Column(sqlite3_stmt* s, int k) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, k));
  // The text is fetched before its length, as SQLite advises, since fetching may convert the
  // value. NULL becomes an empty string.
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, k))) : "";
}

}  // namespace

TStore::TStore(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the reason and must be closed; the
    // message is copied out first.
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw TStoreError("cannot open " + path + ": " + why);
  }
  try {
    // A writer that finds the file locked waits a little, not the whole event loop's time.
    sqlite3_busy_timeout(db_, 250);
    Exec("PRAGMA journal_mode=WAL");
    // Under WAL this syncs the log at each commit, so a committed act survives a power cut.
    Exec("PRAGMA synchronous=FULL");
    // SQLite leaves foreign keys unenforced by default, and the setting belongs to the connection.
    // With it on, a seat needs its class and an act its seat stored first.
    Exec("PRAGMA foreign_keys=ON");
    Exec(Schema);
    addClass_ = Prepare(
        "INSERT INTO classes (code, created, locked, paused, ended, settings) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    updateClass_ = Prepare(
        "UPDATE classes SET locked = ?, paused = ?, ended = ?, settings = ? WHERE code = ?");
    addSeat_ = Prepare(
        "INSERT INTO seats (code, seat, nick, token, joined, removed, settings) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    updateSeat_ = Prepare("UPDATE seats SET removed = ?, settings = ? WHERE code = ? AND seat = ?");
    addAct_ = Prepare(
        "INSERT INTO acts (code, seat, launch, seq, reset, a, b, c, at, violated, caught, "
        "prob_sum, min_prob, max_prob) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  } catch (...) {
    // The destructor does not run when a constructor throws, so what was prepared so far is
    // released here.
    for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
    sqlite3_close(db_);
    throw;
  }
}

TStore::~TStore() {
  // Statements go first: sqlite3_close refuses to close a connection that still has some.
  for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
  sqlite3_close(db_);
}

sqlite3_stmt* TStore::Prepare(const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
    Fail("prepare");
  }
  // Recorded here so that the destructor finalizes it; callers only borrow the pointer.
  statements_.push_back(s);
  return s;
}

void TStore::Exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
}

void TStore::Fail(const char* what) {
  throw TStoreError(std::string("store: ") + what + ": " + sqlite3_errmsg(db_));
}

void TStore::Atomically(const std::function<void()>& changes) {
  // Inside an open transaction the changes just run, as SQLite does not nest BEGIN. A throw passes
  // through without a rollback here, leaving that to whoever opened the transaction.
  if (depth_ > 0) {
    changes();
    return;
  }
  // IMMEDIATE takes the write lock now, so a locked file fails before any change has run.
  Exec("BEGIN IMMEDIATE");
  ++depth_;
  try {
    changes();
    --depth_;
    Exec("COMMIT");
  } catch (...) {
    // Reached with depth_ at 1 when a change threw, or at 0 when COMMIT failed. The rollback's own
    // result is ignored so that the first error is the one rethrown.
    depth_ = 0;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void TStore::Begin() {
  Exec("BEGIN IMMEDIATE");
  depth_ = 1;
}

void TStore::Commit() {
  // If this throws, depth_ stays 1 and the caller must still call Rollback.
  Exec("COMMIT");
  depth_ = 0;
}

void TStore::Rollback() {
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  depth_ = 0;
}

void TStore::AddClass(const TClassRow& r) {
  TBinder b(addClass_);
  b(r.Code)(r.Created)(r.Locked)(r.Paused)(r.Ended)(r.Settings);
  if (b.Step() != SQLITE_DONE) Fail("add class");
}

void TStore::UpdateClass(const TClassRow& r) {
  TBinder b(updateClass_);
  // The code is bound last because WHERE follows SET: it is parameter 5. A code with no row
  // changes nothing and raises no error.
  b(r.Locked)(r.Paused)(r.Ended)(r.Settings)(r.Code);
  if (b.Step() != SQLITE_DONE) Fail("update class");
}

void TStore::AddSeat(const TSeatRow& r) {
  TBinder b(addSeat_);
  b(r.Code)(r.Seat)(r.Nick)(r.TokenHash)(r.Joined)(r.Removed)(r.Settings);
  if (b.Step() != SQLITE_DONE) Fail("add seat");
}

void TStore::UpdateSeat(const TSeatRow& r) {
  TBinder b(updateSeat_);
  b(r.Removed)(r.Settings)(r.Code)(r.Seat);
  if (b.Step() != SQLITE_DONE) Fail("update seat");
}

void TStore::AddAct(const TActRow& r) {
  TBinder b(addAct_);
  // The order must match the column list in the constructor. A repeated code, seat, launch and seq
  // breaks the primary key and throws.
  b(r.Code)(r.Seat)(r.Launch)(r.Seq)(r.Reset)(r.A)(r.B)(r.C)(r.At)(r.Violated)(r.Caught)(
      r.ProbSum)(r.MinProb)(r.MaxProb);
  if (b.Step() != SQLITE_DONE) Fail("add act");
}

TStoreContents TStore::Load() {
  TStoreContents out;
  {
    sqlite3_stmt* s = Prepare(
        "SELECT code, created, locked, paused, ended, settings FROM classes ORDER BY rowid");
    TBinder b(s);
    int rc;
    while ((rc = b.Step()) == SQLITE_ROW) {
      out.Classes.push_back({Column(s, 0), sqlite3_column_int64(s, 1),
                             sqlite3_column_int(s, 2) != 0, sqlite3_column_int(s, 3) != 0,
                             sqlite3_column_int(s, 4) != 0, Column(s, 5)});
    }
    // The loop ends on anything but a row, so this tells the end of the table from a read error,
    // which would otherwise pass as a shorter list.
    if (rc != SQLITE_DONE) Fail("load classes");
  }
  {
    sqlite3_stmt* s = Prepare(
        "SELECT code, seat, nick, token, joined, removed, settings FROM seats ORDER BY code, seat");
    TBinder b(s);
    int rc;
    while ((rc = b.Step()) == SQLITE_ROW) {
      out.Seats.push_back({Column(s, 0), sqlite3_column_int64(s, 1), Column(s, 2), Column(s, 3),
                           sqlite3_column_int64(s, 4), sqlite3_column_int(s, 5) != 0,
                           Column(s, 6)});
    }
    if (rc != SQLITE_DONE) Fail("load seats");
  }
  {
    // Row ids grow as acts are inserted, so this gives the order of storing across all seats and
    // launches.
    sqlite3_stmt* s = Prepare(
        "SELECT code, seat, launch, seq, reset, a, b, c, at, violated, caught, prob_sum, "
        "min_prob, max_prob FROM acts ORDER BY rowid");
    TBinder b(s);
    int rc;
    while ((rc = b.Step()) == SQLITE_ROW) {
      TActRow a;
      a.Code = Column(s, 0);
      a.Seat = sqlite3_column_int64(s, 1);
      a.Launch = Column(s, 2);
      a.Seq = sqlite3_column_int64(s, 3);
      a.Reset = sqlite3_column_int(s, 4) != 0;
      a.A = sqlite3_column_int(s, 5);
      a.B = sqlite3_column_int(s, 6);
      a.C = sqlite3_column_int(s, 7);
      a.At = sqlite3_column_int64(s, 8);
      a.Violated = sqlite3_column_int(s, 9);
      a.Caught = sqlite3_column_int(s, 10);
      a.ProbSum = sqlite3_column_int64(s, 11);
      a.MinProb = sqlite3_column_int(s, 12);
      a.MaxProb = sqlite3_column_int(s, 13);
      out.Acts.push_back(std::move(a));
    }
    if (rc != SQLITE_DONE) Fail("load acts");
  }
  return out;
}
