// The hub's store: a change is committed (visible to another connection) when the call
// returns; a reopened store has everything; a store that cannot be written throws and keeps
// nothing of the refused change.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "HubFixture.h"
#include "hub/Store.h"

namespace {

TActRow Act(std::int64_t seq) {
  TActRow a;
  a.Code = "ABCDEF";
  a.Seat = 1;
  a.Launch = "L";
  a.Seq = seq;
  a.A = 5;
  a.B = 10;
  a.C = 5;
  a.Violated = static_cast<std::int32_t>(seq);
  a.ProbSum = 4321;
  return a;
}

struct HubStore : ::testing::Test {
  TempFolder folder;
  std::string path = folder.File("hub.sqlite");

  void Fill(TStore& store) {
    store.AddClass({"ABCDEF", 1000, false, true, false, R"({"settings":{}})"});
    store.AddSeat({"ABCDEF", 1, "Ann", "hash1", 2000, false, ""});
    store.AddSeat({"ABCDEF", 2, "Bo", "hash2", 2100, false, ""});
  }

  // Rows of acts as another connection (another process) sees them now.
  int ActsSeenFromOutside() {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM acts", -1, &s, nullptr);
    int n = -1;
    if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
  }
};

TEST_F(HubStore, EachChangeIsCommittedWhenTheCallReturns) {
  TStore store(path);
  Fill(store);
  for (int seq = 1; seq <= 3; ++seq) {
    store.AddAct(Act(seq));
    EXPECT_EQ(ActsSeenFromOutside(), seq);
  }
}

TEST_F(HubStore, AReopenedStoreHasEverything) {
  {
    TStore store(path);
    Fill(store);
    store.AddAct(Act(1));
    store.AddAct(Act(2));
    store.UpdateSeat({"ABCDEF", 2, "Bo", "hash2", 2100, true, R"({"min":1})"});
    store.UpdateClass({"ABCDEF", 1000, true, false, true, ""});
  }
  TStore store(path);
  const TStoreContents c = store.Load();
  ASSERT_EQ(c.Classes.size(), 1u);
  EXPECT_TRUE(c.Classes[0].Locked);
  EXPECT_FALSE(c.Classes[0].Paused);
  EXPECT_TRUE(c.Classes[0].Ended);
  ASSERT_EQ(c.Seats.size(), 2u);
  EXPECT_EQ(c.Seats[0].Nick, "Ann");
  EXPECT_TRUE(c.Seats[1].Removed);
  EXPECT_EQ(c.Seats[1].Settings, R"({"min":1})");
  ASSERT_EQ(c.Acts.size(), 2u);
  EXPECT_EQ(c.Acts[1].Seq, 2);
  EXPECT_EQ(c.Acts[1].Violated, 2);
  EXPECT_EQ(c.Acts[1].ProbSum, 4321);
  EXPECT_EQ(c.Acts[1].Launch, "L");
}

TEST_F(HubStore, AStoreThatCannotBeWrittenThrowsAndKeepsNothing) {
  TStore store(path);
  Fill(store);
  store.AddAct(Act(1));
  // Another process holds the database's write lock: our write cannot be made.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_THROW(store.AddAct(Act(2)), TStoreError);
  EXPECT_THROW(store.Atomically([&] { store.AddAct(Act(2)); }), TStoreError);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(ActsSeenFromOutside(), 1);
  store.AddAct(Act(2));  // and writes again once it can
  EXPECT_EQ(ActsSeenFromOutside(), 2);
}

TEST_F(HubStore, AtomicallyKeepsAllOrNothing) {
  TStore store(path);
  Fill(store);
  EXPECT_THROW(store.Atomically([&] {
    store.AddAct(Act(1));
    store.AddAct(Act(1));  // the same key again: refused, and the first with it
  }),
               TStoreError);
  EXPECT_EQ(ActsSeenFromOutside(), 0);
  store.Atomically([&] {
    store.AddAct(Act(1));
    store.AddAct(Act(2));
  });
  EXPECT_EQ(ActsSeenFromOutside(), 2);
}

TEST_F(HubStore, AnUnwritableFolderIsRefusedAtOpen) {
  EXPECT_THROW(TStore((folder.Path / "missing" / "hub.sqlite").string()), TStoreError);
}

}  // namespace
