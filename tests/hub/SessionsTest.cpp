// Classes and seats over a real store, with links that record what they are sent: codes and
// tokens, the replay against the window itself, no act played twice, every right checked,
// a store that cannot be written, and a restart from the store.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HubFixture.h"
#include "app/web/PeriodHistory.h"
#include "hub/ClassExport.h"
#include "hub/Sessions.h"
#include "tests/ui/ProgramFixture.h"

namespace {

using nlohmann::json;

// The key given to the hub's configuration and used by the teacher's page and the exports, so the
// three must stay the same.
const char* const Key = "0123456789abcdef0123456789abcdef";

// Stands in for a connection: it keeps what the hub sends, in order, and notes a close without
// acting on it. Send parses the text, so a hub message that is not valid JSON throws at once.
struct FakeLink : TLink {
  explicit FakeLink(std::string address = "192.0.2.1") : address(std::move(address)) {}
  std::string address;
  std::vector<json> sent;
  bool closed = false;
  void Send(const std::string& text) override { sent.push_back(json::parse(text)); }
  void Close() override { closed = true; }
  const std::string& Address() const override { return address; }
  // The last message of a type, or null.
  json Last(const std::string& type) const {
    // Searched from the newest backwards. Each message must have a "t", because the lookup is on a
    // const object, where nlohmann's operator[] requires the key to exist.
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      if ((*it)["t"] == type) return *it;
    }
    // A JSON null, which compares equal to nullptr. Taking a field of it gives null again, so
    // comparing Last("ack")["seq"] with a number fails the expectation when no ack has come.
    return nullptr;
  }
};

// A hub's sessions over a store in a fresh folder, with helpers that play the pages.
struct HubHarness {
  // Declared first because path is built from it, and so destroyed last, after the sessions and
  // the store have let go of the database file.
  TempFolder folder;
  std::string path = folder.File("hub.sqlite");
  // The hub's clock. It stands still until a test moves it, so waiting costs no real time.
  std::int64_t now = 1'800'000'000'000;
  std::unique_ptr<TStore> store = std::make_unique<TStore>(path);
  std::unique_ptr<TSessions> sessions;
  // Held by pointer so that a FakeLink keeps its address when the vector grows; the sessions and
  // the tests hold references to them.
  std::vector<std::unique_ptr<FakeLink>> links;
  std::function<void()> requestFlush;  // unset: each act is stored and acknowledged at once
  // Like requestFlush, read only in Restart, so a test that changes it must call Restart for the
  // hub to see the new value.
  std::size_t maxSeats = 1000;

  HubHarness() { Restart(); }

  // A new hub over the same store, as after a kill and a start.
  void Restart() {
    // The old sessions are told that their links are gone before they are destroyed. The links
    // themselves stay in the vector, so a test may still read what they received, but they are not
    // connected to the new hub.
    for (auto& l : links) {
      if (sessions) sessions->Disconnected(*l);
    }
    // The sessions refer to the store, so they must go before it is replaced.
    sessions.reset();
    // The new store is constructed before the assignment destroys the old one, so for a moment
    // both have the same file open.
    store = std::make_unique<TStore>(path);
    TSessionsConfig config;
    config.TeacherKey = Key;
    config.PublicBase = "http://hub.test:8734";
    // Reads the member at each call, so a test that adds to now moves the clock of the running
    // hub.
    config.Now = [this] { return now; };
    config.RequestFlush = requestFlush;
    config.MaxSeats = maxSeats;
    sessions = std::make_unique<TSessions>(*store, config);
  }

  // A new connection, announced to the sessions before it says anything. The reference stays valid
  // until the harness is destroyed.
  FakeLink& Link(std::string address = "192.0.2.1") {
    links.push_back(std::make_unique<FakeLink>(std::move(address)));
    sessions->Connected(*links.back());
    return *links.back();
  }
  // Goes in as text, as from a real page. The call is synchronous: apart from acknowledgements
  // held back for a flush, a test can read the answer from the link as soon as this returns.
  void Say(FakeLink& link, const json& message) { sessions->Received(link, message.dump()); }

  // A connection that has given the right key. A wrong key closes the link, so one still open has
  // been accepted.
  FakeLink& Teacher() {
    FakeLink& t = Link("127.0.0.1");
    Say(t, {{"t", "teacher"}, {"key", Key}});
    EXPECT_FALSE(t.closed);
    return t;
  }
  // Starts a class and takes its code from the class message the hub answers with.
  std::string Start(FakeLink& teacher) {
    Say(teacher, {{"t", "start"}});
    return teacher.Last("class")["code"];
  }
  // The token of the new seat, or "" when the join is refused; the refusal is then the last
  // message on the link, where tests read its code.
  std::string Join(FakeLink& link, const std::string& code, const std::string& nick) {
    Say(link, {{"t", "join"}, {"code", code}, {"nick", nick}});
    const json& answer = link.sent.back();
    return answer["t"] == "joined" ? answer["token"].get<std::string>() : "";
  }
  // A student's page: joined and said hello on its own connection.
  FakeLink& Student(const std::string& code, const std::string& nick,
                    const std::string& launch = "L1") {
    FakeLink& s = Link();
    const std::string token = Join(s, code, nick);
    EXPECT_FALSE(token.empty()) << s.sent.back();
    Say(s, {{"t", "hello"}, {"token", token}, {"launch", launch}});
    // Kept by nickname so that a test can say hello again on another connection. The same nickname
    // in a second class would replace the first one's token.
    tokens[nick] = token;
    return s;
  }
  std::map<std::string, std::string> tokens;

  // The sequence number counts the acts of one launch, runs and resets alike, from 1. The defaults
  // suit tests in which the numbers do not matter.
  static json RunAct(std::int64_t seq, int officers = 5, int caught = 10, int notCaught = 5) {
    return {{"t", "act"}, {"seq", seq},           {"kind", "run"},
            {"officers", officers}, {"caught_change", caught}, {"not_caught_change", notCaught}};
  }
  static json ResetAct(std::int64_t seq, int min = 5, int max = 95) {
    return {{"t", "act"}, {"seq", seq}, {"kind", "reset"}, {"min", min}, {"max", max}};
  }
  // Throws if the export is refused, so a test cannot go on with an empty text.
  std::string Csv(const std::string& code) { return sessions->ClassCsv(Key, code).value(); }
  // Opens the class again to get a fresh class message, so that Last("class") is up to date
  // afterwards too. Seats count from 1 and the array from 0: seat 2 is seats[1]. The teacher must
  // already have been sent a class message, since the code is taken from it.
  json SeatRow(FakeLink& teacher, int seat) {
    Say(teacher, {{"t", "open"}, {"code", teacher.Last("class")["code"]}});
    return teacher.Last("class")["seats"][seat - 1];
  }
};

// The harness is a base class, so the tests call its helpers directly, and each test gets a new
// folder, store and hub.
struct HubSessions : ::testing::Test, HubHarness {};

TEST_F(HubSessions, CodesAndTokensAreFreshAndFromTheirAlphabets) {
  FakeLink& t = Teacher();
  std::set<std::string> codes;
  for (int k = 0; k < 40; ++k) {
    const std::string code = Start(t);
    EXPECT_EQ(code.size(), CodeLength);
    EXPECT_EQ(code.find_first_not_of(CodeAlphabet), std::string::npos) << code;
    codes.insert(code);
  }
  // A repeated code would collapse in the set and leave fewer than 40.
  EXPECT_EQ(codes.size(), 40u);
  std::set<std::string> seen;
  for (int k = 0; k < 20; ++k) {
    FakeLink& s = Link();
    // Everyone joins the same class, so the nicknames must differ: n0 to n19.
    const std::string token = Join(s, *codes.begin(), "n" + std::to_string(k));
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 20u);
  // The store keeps no token, only its hash.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  // The result is not looked at here: if preparing failed, q would stay null and the step below
  // would not return a row.
  sqlite3_prepare_v2(db, "SELECT count(*) FROM seats WHERE token = ?", -1, &q, nullptr);
  sqlite3_bind_text(q, 1, seen.begin()->c_str(), -1, SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  // count(*) gives a row even when nothing matches, so 0 means that no seat holds the token as it
  // was handed out.
  EXPECT_EQ(sqlite3_column_int(q, 0), 0);
  sqlite3_finalize(q);
  sqlite3_close(db);
}

// The class CSV's rows for a seat are those the window itself gives for the same clicks, as
// the student's page writes them.
struct HubReplay : ProgramFixture {
  HubHarness hub;
};

TEST_F(HubReplay, ASeatsRowsAreTheWindowsOwnForTheSameClicks) {
  // One click for both sides. For a reset, a and b are the minimum and maximum and c is unused;
  // for a run they are the officers and the two changes.
  struct TClick {
    bool reset;
    int a, b, c;
  };
  // Begins with a run, so the start state before any reset is compared too. The list also has a
  // minimum above its maximum and both ends of the 32-bit range.
  const std::vector<TClick> clicks = {
      {false, 5, 10, 5},  {true, 10, 90, 0},   {false, 3, 10, 5},   {false, 3, 10, 5},
      {false, 0, 20, 30}, {true, 95, 5, 0},    {false, 12, -7, 2147483647},
      {true, 0, 100, 0},  {false, 5, 10, 5},   {false, -2147483647 - 1, 10, 5}};
  TPeriodHistory history;  // as the page keeps it beside the window (app/web/PageBridge.cpp)
  std::string expected;
  for (const TClick& c : clicks) {
    if (c.reset) {
      Form1->TrackBarMinProb->SetPosition(c.a);
      Form1->TrackBarMaxProb->SetPosition(c.b);
      Click(Form1->ButtonReset);
      // A reset adds no row; it only starts the history afresh.
      history.Reset();
    } else {
      Form1->EditNumberOfOfficers->Text = std::to_string(c.a).c_str();
      Form1->EditCaughtProbChange->Text = std::to_string(c.b).c_str();
      Form1->EditNotCaughtProbChange->Text = std::to_string(c.c).c_str();
      Click(Form1->ButtonRun);
      // The row is taken from the model just after the click, while it still holds this period's
      // outcome.
      expected += history.Add(ProbationModel);
    }
  }
  FakeLink& t = hub.Teacher();
  const std::string code = hub.Start(t);
  FakeLink& s = hub.Student(code, "Ann");
  for (std::size_t k = 0; k < clicks.size(); ++k) {
    const TClick& c = clicks[k];
    // Resets use up a number too, so the ten clicks are acts 1 to 10.
    const auto seq = static_cast<std::int64_t>(k + 1);
    hub.Say(s, c.reset ? HubHarness::ResetAct(seq, c.a, c.b) : HubHarness::RunAct(seq, c.a, c.b, c.c));
    // Stops at the first act not acknowledged, since every row after it would differ as well.
    ASSERT_EQ(s.Last("ack")["seq"], seq) << s.sent.back();
  }
  std::string rows;
  const std::string csv = hub.Csv(code);
  // Starts after the header and goes row by row; it counts on every row ending in a newline.
  for (std::size_t at = csv.find('\n') + 1; at < csv.size();) {
    const std::size_t end = csv.find('\n', at) + 1;
    const std::string line = csv.substr(at, end - at);
    EXPECT_EQ(line.rfind("1,Ann,", 0), 0u) << line;
    // Cuts off "1,Ann,", six characters, leaving the row as the page writes it.
    rows += line.substr(6);
    at = end;
  }
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), std::string("seat,student,") + PeriodRowHeader);
  // And the teacher's row: the last period's numbers and every period's violated.
  const json row = hub.SeatRow(t, 1);
  // Ten clicks less three resets leave seven periods.
  EXPECT_EQ(row["periods"], 7);
  EXPECT_EQ(row["series"].size(), 7u);
  EXPECT_EQ(row["violated"], history.Stats().back().Violated);
  // The settings shown are those of the last run, whose officers are the lowest 32-bit number.
  EXPECT_EQ(row["settings"]["officers"], -2147483647 - 1);
}

TEST_F(HubSessions, AResentActIsAcknowledgedAgainAndNotPlayedTwice) {
  FakeLink& t = Teacher();
  const std::string code = Start(t);
  FakeLink& s = Student(code, "Ann");
  Say(s, ResetAct(1));
  Say(s, RunAct(2));
  Say(s, RunAct(3));
  const std::string before = Csv(code);
  Say(s, RunAct(2));  // resent after a reconnect that lost the ack
  EXPECT_EQ(s.sent.back(), (json{{"t", "ack"}, {"seq", 2}}));
  EXPECT_EQ(Csv(code), before);
  // Act 3 was the last one played, so 4 is due. Playing 5 would leave out a click, and the rows
  // would no longer be the window's.
  Say(s, RunAct(5));
  EXPECT_EQ(s.sent.back(), (json{{"t", "refused"}, {"seq", 5}, {"why", "gap"}}));
  EXPECT_EQ(Csv(code), before);
  // The same launch on a new connection is told how far it got.
  FakeLink& again = Link();
  Say(again, {{"t", "hello"}, {"token", tokens["Ann"]}, {"launch", "L1"}});
  EXPECT_EQ(again.Last("welcome")["acked"], 3);
  // A new page load starts from the window's start state: the same clicks, the same rows.
  FakeLink& reload = Link();
  Say(reload, {{"t", "hello"}, {"token", tokens["Ann"]}, {"launch", "L2"}});
  // Acts are numbered per launch, so L2 begins again at 1, and its act 1 is not taken for a resend
  // of L1's.
  EXPECT_EQ(reload.Last("welcome")["acked"], 0);
  Say(reload, ResetAct(1));
  Say(reload, RunAct(2));
  Say(reload, RunAct(3));
  const std::string after = Csv(code);
  const std::string firstRows = before.substr(before.find('\n') + 1);
  // The rows of the first launch stay, and those of the second follow. They are the same text
  // because both launches start from the same state and random source.
  EXPECT_EQ(after, before + firstRows);
}

TEST_F(HubSessions, AStudentActsOnlyForTheirOwnSeatAndUsesNoTeacherControl) {
  FakeLink& t = Teacher();
  const std::string code = Start(t);
  FakeLink& ann = Student(code, "Ann");
  FakeLink& bo = Student(code, "Bo");
  Say(bo, RunAct(1));
  // Seats are numbered in the order of joining: Ann has 1 and Bo 2.
  EXPECT_EQ(SeatRow(t, 1)["periods"], 0);
  EXPECT_EQ(SeatRow(t, 2)["periods"], 1);
  // Acts before hello, or without a seat, change nothing.
  FakeLink& stranger = Link();
  Say(stranger, RunAct(1));
  EXPECT_EQ(stranger.Last("error")["code"], "no-seat");
  // Well formed as a token but given to nobody, so it passes the decoder and is refused by the
  // sessions.
  Say(stranger, {{"t", "hello"}, {"token", std::string(32, 'a')}, {"launch", "x"}});
  EXPECT_EQ(stranger.Last("error")["code"], "bad-token");
  // A teacher's control from a student's connection closes it and changes nothing.
  for (const json& control :
       {json{{"t", "lock"}, {"locked", true}}, json{{"t", "pause"}, {"paused", true}},
        json{{"t", "remove"}, {"seat", 2}}, json{{"t", "end"}}, json{{"t", "classes"}},
        json{{"t", "teacher"}, {"key", std::string(32, '0')}}}) {
    // A new connection for each control, since the one before has been closed. It uses a launch of
    // its own, so Ann's act 1 under L1 is still due below.
    FakeLink& s = Link();
    Say(s, {{"t", "hello"}, {"token", tokens["Ann"]}, {"launch", "L9"}});
    Say(s, control);
    EXPECT_TRUE(s.closed) << control;
    EXPECT_EQ(s.Last("class"), nullptr);
  }
  // Opens the class again, so the checks below read its state after the controls and not an older
  // message.
  const json state = SeatRow(t, 2);
  EXPECT_FALSE(t.Last("class")["locked"]);
  EXPECT_FALSE(t.Last("class")["paused"]);
  EXPECT_FALSE(t.Last("class")["ended"]);
  EXPECT_FALSE(state["removed"]);
  // The student's own connection still works.
  Say(ann, RunAct(1));
  EXPECT_EQ(ann.Last("ack")["seq"], 1);
  // The export needs the key.
  EXPECT_FALSE(sessions->ClassCsv("wrong", code).has_value());
  EXPECT_FALSE(sessions->ClassMetadata("", code).has_value());
}

TEST_F(HubSessions, AClassTakesNoSeatBeyondItsBound) {
  maxSeats = 3;
  // The bound is handed over when the hub is built, so it takes effect only with this restart.
  Restart();
  FakeLink& t = Teacher();
  const std::string code = Start(t);
  Student(code, "Ann");
  Student(code, "Bo");
  Student(code, "Cy");
  // A removed seat still counts: removing and joining again under new names gains nothing.
  Say(t, {{"t", "remove"}, {"seat", 3}});
  FakeLink& more = Link();
  for (const char* nick : {"Dee", "Eve"}) {
    EXPECT_EQ(Join(more, code, nick), "");
    EXPECT_EQ(more.sent.back()["code"], "full");
  }
  Say(t, {{"t", "open"}, {"code", code}});
  EXPECT_EQ(t.Last("class")["seats"].size(), 3u);
  // Another class has its own seats; the refused joins left nothing in the store.
  const std::string other = Start(t);
  // The same connection may try again after a refusal.
  EXPECT_NE(Join(more, other, "Dee"), "");
  Restart();
  FakeLink& again = Teacher();
  Say(again, {{"t", "open"}, {"code", code}});
  EXPECT_EQ(again.Last("class")["seats"].size(), 3u);
}

TEST_F(HubSessions, PauseLockRemoveAndEndTakeEffect) {
  FakeLink& t = Teacher();
  const std::string code = Start(t);
  FakeLink& ann = Student(code, "Ann");
  FakeLink& bo = Student(code, "Bo");

  Say(t, {{"t", "pause"}, {"paused", true}});
  EXPECT_EQ(ann.Last("paused")["paused"], true);
  Say(ann, RunAct(1));
  EXPECT_EQ(ann.sent.back(), (json{{"t", "refused"}, {"seq", 1}, {"why", "paused"}}));
  Say(t, {{"t", "pause"}, {"paused", false}});
  // The refused act did not use up its number, so the page sends 1 again and not 2.
  Say(ann, RunAct(1));
  EXPECT_EQ(ann.Last("ack")["seq"], 1);

  Say(t, {{"t", "lock"}, {"locked", true}});
  FakeLink& late = Link();
  EXPECT_EQ(Join(late, code, "Cy"), "");
  EXPECT_EQ(late.Last("error")["code"], "locked");
  Say(t, {{"t", "lock"}, {"locked", false}});
  EXPECT_NE(Join(late, code, "Cy"), "");

  Say(t, {{"t", "remove"}, {"seat", 2}});
  EXPECT_NE(bo.Last("removed"), nullptr);
  Say(bo, RunAct(1));
  EXPECT_EQ(bo.Last("error")["code"], "no-seat");
  FakeLink& back = Link();
  Say(back, {{"t", "hello"}, {"token", tokens["Bo"]}, {"launch", "L1"}});
  EXPECT_EQ(back.Last("error")["code"], "bad-token");
  // A removed student's nickname stays with the removed seat, and the refusal says "removed"
  // rather than "nick-taken".
  EXPECT_EQ(Join(back, code, "Bo"), "");
  EXPECT_EQ(back.Last("error")["code"], "removed");
  EXPECT_TRUE(t.Last("seat")["removed"]);

  Say(t, {{"t", "end"}});
  EXPECT_NE(ann.Last("ended"), nullptr);
  Say(ann, RunAct(2));
  EXPECT_EQ(ann.Last("error")["code"], "no-seat");
  FakeLink& after = Link();
  EXPECT_EQ(Join(after, code, "Di"), "");
  EXPECT_EQ(after.Last("error")["code"], "ended");
  // All of it survives a restart.
  Restart();
  FakeLink& t2 = Teacher();
  Say(t2, {{"t", "open"}, {"code", code}});
  EXPECT_TRUE(t2.Last("class")["ended"]);
  EXPECT_TRUE(t2.Last("class")["seats"][1]["removed"]);
  FakeLink& again = Link();
  Say(again, {{"t", "hello"}, {"token", tokens["Ann"]}, {"launch", "L1"}});
  EXPECT_EQ(again.Last("error")["code"], "bad-token");
}

TEST_F(HubSessions, AWrongKeyOrAControlBeforeTheKeyClosesTheConnection) {
  FakeLink& wrong = Link();
  // Shifted by one character and filled up with a 0: still 32 hex digits, so it is the comparison
  // that refuses it and not the form.
  Say(wrong, {{"t", "teacher"}, {"key", std::string(Key).substr(1) + "0"}});
  EXPECT_TRUE(wrong.closed);
  FakeLink& early = Link();
  Say(early, {{"t", "start"}});
  EXPECT_TRUE(early.closed);
  EXPECT_EQ(early.Last("class"), nullptr);
}

TEST_F(HubSessions, AssignGivesEachSeatItsSettingsAndSpreadsOne) {
  FakeLink& t = Teacher();
  const std::string code = Start(t);
  FakeLink& a = Student(code, "A");
  FakeLink& b = Student(code, "B");
  FakeLink& c = Student(code, "C");
  FakeLink& d = Student(code, "D");
  Say(t, {{"t", "remove"}, {"seat", 2}});
  const json settings = {{"min", 10}, {"max", 90}, {"officers", 5}, {"caught_change", 10},
                         {"not_caught_change", 5}};
  Say(t, {{"t", "assign"},
          {"settings", settings},
          {"spread", {{"name", "officers"}, {"from", 0}, {"to", 25}}}});
  // The spread runs evenly over the seats still there, not over the seat numbers. With seat 2
  // removed, A, C and D get 0, 12.5 and 25.
  EXPECT_EQ(a.Last("assign")["settings"]["officers"], 0);
  EXPECT_EQ(b.Last("assign"), nullptr);  // removed
  EXPECT_EQ(c.Last("assign")["settings"]["officers"], 13);  // 12.5 rounds away from zero
  EXPECT_EQ(d.Last("assign")["settings"]["officers"], 25);
  EXPECT_EQ(d.Last("assign")["settings"]["min"], 10);
  // A reconnecting page is told its settings again; a late joiner gets the class's.
  FakeLink& e = Student(code, "E");
  // The class's own settings have no spread applied, so E gets 5 officers.
  EXPECT_EQ(e.Last("welcome")["settings"], settings);
  FakeLink& c2 = Link();
  Say(c2, {{"t", "hello"}, {"token", tokens["C"]}, {"launch", "L1"}});
  // The seat's share of the spread is kept with the seat: C gets 13 again, not the class's 5.
  EXPECT_EQ(c2.Last("welcome")["settings"]["officers"], 13);
}

TEST_F(HubSessions, AStoreThatCannotBeWrittenAcknowledgesNothing) {
  FakeLink& t = Teacher();
  const std::string code = Start(t);
  FakeLink& s = Student(code, "Ann");
  Say(s, RunAct(1));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // Holds the database's write lock from a second connection, so the hub's writes fail until the
  // rollback.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  Say(s, RunAct(2));
  EXPECT_EQ(s.sent.back(), (json{{"t", "refused"}, {"seq", 2}, {"why", "store"}}));
  EXPECT_EQ(t.Last("store")["ok"], false);
  EXPECT_FALSE(sessions->StoreOk());
  FakeLink& newcomer = Link();
  // A join has to store its seat, so it is refused as well, and no token is given out for a seat
  // that would not last.
  EXPECT_EQ(Join(newcomer, code, "Bo"), "");
  EXPECT_EQ(newcomer.Last("error")["code"], "store");
  // Taken while the second act is still refused, so the comparison at the end shows that the
  // resend added its row.
  const std::string before = Csv(code);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  Say(s, RunAct(2));  // the page sends it again
  EXPECT_EQ(s.Last("ack")["seq"], 2);
  EXPECT_EQ(t.Last("store")["ok"], true);
  EXPECT_NE(Csv(code), before);
}

TEST_F(HubSessions, ABatchOfActsIsAcknowledgedOnlyOnceStored) {
  int requests = 0;
  // With this set, the hub only asks for a flush, and the test decides when to run it.
  requestFlush = [&requests] { ++requests; };
  Restart();
  FakeLink& t = Teacher();
  const std::string code = Start(t);
  FakeLink& ann = Student(code, "Ann");
  FakeLink& bo = Student(code, "Bo");
  Say(ann, RunAct(1));
  Say(bo, RunAct(1));
  EXPECT_EQ(requests, 1);  // one batch, one flush asked for
  EXPECT_EQ(ann.Last("ack"), nullptr);
  EXPECT_EQ(bo.Last("ack"), nullptr);
  sessions->Flush();
  EXPECT_EQ(ann.Last("ack")["seq"], 1);
  EXPECT_EQ(bo.Last("ack")["seq"], 1);
  // A launch's second act waits for its first to be stored, and plays on its outcome.
  Say(ann, RunAct(2));
  Say(ann, RunAct(2));  // resent before its ack: stored once, acknowledged
  // No flush was called here: the second act 2 arrived while the first was waiting, and that made
  // the hub store the batch.
  EXPECT_EQ(ann.Last("ack")["seq"], 2);
  Say(ann, RunAct(3));
  sessions->Flush();
  EXPECT_EQ(ann.Last("ack")["seq"], 3);
  // Acts 1, 2 and 3 give three periods, so the resent act 2 was played once.
  EXPECT_EQ(SeatRow(t, 1)["periods"], 3);
  // A batch whose write fails is refused whole; nothing of it is played.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  Say(ann, RunAct(4));
  Say(bo, RunAct(2));
  sessions->Flush();
  EXPECT_EQ(ann.sent.back(), (json{{"t", "refused"}, {"seq", 4}, {"why", "store"}}));
  EXPECT_EQ(bo.Last("refused")["seq"], 2);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Still the numbers from before the failed batch, for both seats.
  EXPECT_EQ(SeatRow(t, 1)["periods"], 3);
  EXPECT_EQ(SeatRow(t, 2)["periods"], 1);
  // What was acknowledged is what a restarted hub has.
  const std::string before = Csv(code);
  Restart();
  EXPECT_EQ(Csv(code), before);
}

TEST_F(HubSessions, ARestartedHubHasEveryAcknowledgedAct) {
  FakeLink& t = Teacher();
  const std::string code = Start(t);
  FakeLink& s = Student(code, "Ann");
  Say(s, ResetAct(1, 20, 80));
  for (int seq = 2; seq <= 6; ++seq) Say(s, RunAct(seq, 2, 5, 5));
  const std::string before = Csv(code);
  Restart();
  EXPECT_EQ(Csv(code), before);
  FakeLink& page = Link();
  Say(page, {{"t", "hello"}, {"token", tokens["Ann"]}, {"launch", "L1"}});
  EXPECT_EQ(page.Last("welcome")["acked"], 6);
  // The launch goes on from where it was: its next period is the window's next.
  Say(page, RunAct(7, 2, 5, 5));
  EXPECT_EQ(page.Last("ack")["seq"], 7);
  const std::string after = Csv(code);
  // The new text begins with the whole old one: the act appended a row and changed none.
  EXPECT_EQ(after.rfind(before, 0), 0u);
  // The reset's 20 and 80, the run's 2, 5 and 5, and period 6: five were played before the
  // restart, as acts 2 to 6. The leading newline ties the match to the start of a row.
  EXPECT_NE(after.find("\n1,Ann,0,20,80,2,5,5,0,6,"), std::string::npos) << after;
}

TEST_F(HubSessions, FailedJoinsFromOneAddressAreSlowedDown) {
  FakeLink& t = Teacher();
  const std::string code = Start(t);
  FakeLink& guesser = Link("203.0.113.9");
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(Join(guesser, "ZZZZZZ", "g"), "");
    EXPECT_EQ(guesser.Last("error")["code"], "no-class") << k;
  }
  EXPECT_EQ(Join(guesser, code, "g"), "");  // even the right code, for now
  EXPECT_EQ(guesser.Last("error")["code"], "slow-down");
  // Even a code that could never exist gets "slow-down", so the wait is checked before the code
  // is.
  EXPECT_EQ(Join(guesser, "bad!", "g"), "");
  EXPECT_EQ(guesser.Last("error")["code"], "slow-down");
  // Failures are counted by address, so others can join meanwhile.
  FakeLink& other = Link("203.0.113.10");
  EXPECT_NE(Join(other, code, "o"), "");
  now += 3000;  // one more try after the wait
  EXPECT_NE(Join(guesser, code, "g"), "");
  EXPECT_EQ(Join(guesser, "ZZZZZZ", "g"), "");
  // Two wrong codes with no time between them are enough to be held up again; the wait did not
  // give back the first ten tries.
  EXPECT_EQ(Join(guesser, "ZZZZZZ", "g"), "");
  EXPECT_EQ(guesser.Last("error")["code"], "slow-down");
}

TEST_F(HubSessions, NicknamesAreCheckedAndUniqueInAClass) {
  FakeLink& t = Teacher();
  const std::string code = Start(t);
  Student(code, "Ann");
  FakeLink& s = Link();
  // A refusal leaves the connection usable, so the same link goes on to try a nickname of 21
  // characters, one over the limit.
  EXPECT_EQ(Join(s, code, "Ann"), "");
  EXPECT_EQ(s.Last("error")["code"], "nick-taken");
  EXPECT_EQ(Join(s, code, std::string(21, 'x')), "");
  EXPECT_EQ(s.Last("error")["code"], "bad-nick");
}

TEST(HubExport, NicknamesThatASpreadsheetWouldReadAsAFormulaAreQuoted) {
  const struct {
    std::string nick, field;
  } cases[] = {{"Ann", "Ann"},         {"=1+2", "'=1+2"},     {"+SUM(A1)", "'+SUM(A1)"},
               {"-3", "'-3"},          {"@cmd", "'@cmd"},     {"\tx", "'\tx"},
               {"\rx", "\"'\rx\""},        {"a=b", "a=b"},        {"Smith, J", "\"Smith, J\""},
               {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"=a,b", "\"'=a,b\""}};
  // Two steps, in this order: an apostrophe goes before a nickname that starts with =, +, -, @, a
  // tab or a carriage return, and the result is then quoted as CSV where needed. So =a,b becomes
  // '=a,b and then "'=a,b". An = further in, as in a=b, changes nothing.
  for (const auto& c : cases) EXPECT_EQ(CsvNick(c.nick), c.field) << c.nick;
  const std::string rows = "0,5,95,5,10,5,0,1,50,5,50.00,5,95\n0,5,95,5,10,5,0,2,40,5,51.00,5,96\n";
  const std::string none;
  // The seat and nickname go before every row and not just the first. Bo has no rows and so adds
  // no line.
  EXPECT_EQ(ClassCsvText({{1, "=x", &rows}, {2, "Bo", &none}}),
            ClassCsvHeader() + "1,'=x," + rows.substr(0, rows.find('\n') + 1) + "1,'=x," +
                rows.substr(rows.find('\n') + 1));
}

}  // namespace
