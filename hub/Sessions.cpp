// Classes, seats and their rights; the acts' replay, store and acknowledgement.
#include "Sessions.h"

#include <algorithm>
#include <cmath>

#include "ClassExport.h"
#include "Random.h"

using nlohmann::json;

namespace {

// Keeps the classes, seats and links in memory in step with the store. The constructor rebuilds
// them by replaying the stored acts; after that Received decodes each message and hands it to
// Student or Teacher. Changes to classes and seats go to the store first, then to memory, then to
// the pages concerned. Acts are played on copies and gathered in one transaction, and only when
// Flush has committed it are they applied and acknowledged. Messages other than acts flush first,
// so they see and change a store with no batch open.
std::optional<TSettings> ParseSettings(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const json j = json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  TSettings s;
  for (int k = 0; k < 5; ++k) {
    const auto it = j.find(SettingNames[k]);
    // One missing or non-integer field drops the whole set, so half-filled settings do not come
    // out of here.
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    SettingByIndex(s, k) = it->get<std::int32_t>();
  }
  return s;
}

std::string Text(const json& j) { return j.dump(); }

std::string Refused(std::int64_t seq, const char* why) {
  return Text({{"t", "refused"}, {"seq", seq}, {"why", why}});
}

}  // namespace

TSessions::TSessions(TStore& store, TSessionsConfig config)
    : store_(store), config_(std::move(config)) {
  const TStoreContents contents = store_.Load();
  for (const TClassRow& row : contents.Classes) {
    classes_[row.Code].Row = row;
    order_.push_back(row.Code);
  }
  for (const TSeatRow& row : contents.Seats) {
    TClass* c = FindClass(row.Code);
    // Seats are found by position, seat n at index n - 1, so the rows must come as 1, 2, 3 without
    // a gap: after two seats only number 3 is accepted, and anything else stops the start.
    if (!c || row.Seat != static_cast<std::int64_t>(c->Seats.size()) + 1) {
      throw TStoreError("store: the seats of class " + row.Code + " are not numbered 1, 2, ...");
    }
    TSeat seat;
    seat.Row = row;
    seat.Assigned = ParseSettings(row.Settings);
    seat.Since = row.Joined;
    c->Seats.push_back(std::move(seat));
    // A removed seat keeps its place and its acts, but without a token entry no page can say hello
    // for it.
    if (!row.Removed) tokens_[row.TokenHash] = {row.Code, row.Seat};
  }
  // Every act again, in the order stored: the same model, the same outcomes.
  for (const TActRow& row : contents.Acts) {
    TClass* c = FindClass(row.Code);
    if (!c || row.Seat < 1 || row.Seat > static_cast<std::int64_t>(c->Seats.size())) continue;
    TSeat& seat = c->Seats[static_cast<std::size_t>(row.Seat - 1)];
    TLaunchPlay& launch = seat.Play.Launch(row.Launch);
    const TAct act{row.Seq, row.Reset, row.A, row.B, row.C};
    seat.Play.Apply(launch, act, PlayAct(launch, act));
  }
}

std::string TSessions::JoinLink(const std::string& code) const {
  return config_.PublicBase + "/join/" + code;
}

bool TSessions::TeacherKeyIs(std::string_view key) const {
  return SameSecret(key, config_.TeacherKey);
}

TSessions::TClass* TSessions::FindClass(const std::string& code) {
  const auto it = classes_.find(code);
  return it == classes_.end() ? nullptr : &it->second;
}

const TSessions::TClass* TSessions::FindClass(const std::string& code) const {
  const auto it = classes_.find(code);
  return it == classes_.end() ? nullptr : &it->second;
}

TSessions::TSeat* TSessions::FindSeat(const TClient& client) {
  TClass* c = FindClass(client.Code);
  if (!c || client.Seat < 1 || client.Seat > static_cast<std::int64_t>(c->Seats.size())) {
    return nullptr;
  }
  return &c->Seats[static_cast<std::size_t>(client.Seat - 1)];
}

void TSessions::Connected(TLink& link) { clients_[&link]; }

void TSessions::Disconnected(TLink& link) {
  Flush();  // the batch's acknowledgements go out while their links are there
  const auto it = clients_.find(&link);
  if (it == clients_.end()) return;
  Unbind(link, it->second);
  clients_.erase(it);
}

// The link no longer speaks for its seat.
void TSessions::Unbind(TLink&, TClient& client) {
  if (client.Role == TRole::Student) {
    if (TSeat* s = FindSeat(client)) {
      // One seat can have several connections, such as two tabs; only when the last one leaves do
      // Since and the teacher's table change.
      s->Connections = std::max(0, s->Connections - 1);
      if (s->Connections == 0) {
        s->Since = config_.Now();
        SeatChanged(*FindClass(client.Code), *s);
      }
    }
  }
  // The entry is cleared in place and not erased, so ToSeat can unbind links while it goes over
  // clients_.
  client = TClient{};
}

void TSessions::Received(TLink& link, std::string_view text) {
  TClient& client = clients_[&link];
  auto decoded = DecodeMessage(text);
  if (auto* error = std::get_if<TDecodeError>(&decoded)) {
    // A code that cannot be one is a failed join like any other.
    if (error->Code == "no-class" && client.Role != TRole::Teacher) {
      if (!JoinAllowed(link.Address())) {
        link.Send(ErrorText("slow-down", "too many wrong codes from here: wait a little"));
        return;
      }
      JoinFailed(link.Address());
    }
    link.Send(ErrorText(error->Code, error->Message));
    return;
  }
  const TMessage& m = std::get<TMessage>(decoded);
  // Whatever is not an act sees (and changes) the store with every batch stored.
  if (m.Kind != TKind::Act) Flush();
  // TKind's order matters here: the kinds from Teacher on are the teacher's, whoever sends them. A
  // student's kind on a teacher's link also goes to Teacher, whose default case refuses it.
  if (m.Kind >= TKind::Teacher || client.Role == TRole::Teacher) {
    Teacher(link, client, m);
  } else {
    Student(link, client, m);
  }
}

void TSessions::Student(TLink& link, TClient& client, const TMessage& m) {
  switch (m.Kind) {
    case TKind::Join:
      Join(link, m);
      break;
    case TKind::Hello:
      Hello(link, client, m);
      break;
    case TKind::Act:
      if (client.Role != TRole::Student) {
        link.Send(ErrorText("no-seat", "say hello with the seat's token first"));
      } else {
        Act(link, client, m.Act);
      }
      break;
    default:
      break;
  }
}

// The bucket is not ticked; its level is worked out when asked for. With a refill time of 1000 ms,
// 2 tokens noted 3000 ms ago count as 5, or as the burst if that is less.
double TSessions::Refilled(const TBucket& b, std::int64_t now) const {
  return std::min<double>(config_.FailedJoinBurst,
                          b.Tokens + static_cast<double>(now - b.At) /
                                         static_cast<double>(config_.FailedJoinRefillMs));
}

// This only looks: JoinFailed alone spends a token, so students with the right code behind one
// shared address do not use it up. An address without an entry has its full burst.
bool TSessions::JoinAllowed(const std::string& address) {
  const auto it = failedJoins_.find(address);
  return it == failedJoins_.end() || Refilled(it->second, config_.Now()) >= 1;
}

void TSessions::JoinFailed(const std::string& address) {
  const std::int64_t now = config_.Now();
  if (failedJoins_.size() > 100000) {
    // Addresses that have waited long enough forget their failures.
    std::erase_if(failedJoins_, [&](const auto& e) {
      return Refilled(e.second, now) >= config_.FailedJoinBurst;
    });
  }
  const auto it = failedJoins_.find(address);
  const double tokens = it == failedJoins_.end() ? config_.FailedJoinBurst : Refilled(it->second, now);
  failedJoins_[address] = TBucket{std::max(0.0, tokens - 1), now};
}

// Makes a seat but does not bind the link to it: the page must still say hello with the token it
// gets here.
void TSessions::Join(TLink& link, const TMessage& m) {
  if (!JoinAllowed(link.Address())) {
    link.Send(ErrorText("slow-down", "too many wrong codes from here: wait a little"));
    return;
  }
  TClass* c = FindClass(m.Code);
  // Only a code without a class costs a failed join; an ended, locked or full class does not.
  if (!c) {
    JoinFailed(link.Address());
    link.Send(ErrorText("no-class", "there is no class with this code"));
    return;
  }
  if (c->Row.Ended) {
    link.Send(ErrorText("ended", "this class has ended"));
    return;
  }
  if (c->Row.Locked) {
    link.Send(ErrorText("locked", "the teacher has locked joining"));
    return;
  }
  if (c->Seats.size() >= config_.MaxSeats) {
    link.Send(ErrorText("full", "this class has no seat left"));
    return;
  }
  for (const TSeat& s : c->Seats) {
    if (s.Row.Nick != m.Nick) continue;
    // A removed student does not come back under the same name.
    link.Send(s.Row.Removed
                  ? ErrorText("removed", "the teacher has removed this nickname from the class")
                  : ErrorText("nick-taken", "someone in this class has this nickname"));
    return;
  }
  // The seat's row keeps only the hash, so the token cannot be read back later and the joined
  // message is the one time it is sent.
  const std::string token = RandomHex(16);
  TSeat seat;
  seat.Row = TSeatRow{m.Code, static_cast<std::int64_t>(c->Seats.size()) + 1, m.Nick,
                      Sha256Hex(token), config_.Now(), false, ""};
  // A seat that joins after an assignment gets the class's settings (a spread's first value).
  if (const auto assigned = json::parse(c->Row.Settings.empty() ? "null" : c->Row.Settings,
                                        nullptr, false);
      assigned.is_object() && assigned.contains("settings")) {
    seat.Assigned = ParseSettings(assigned["settings"].dump());
    if (seat.Assigned) seat.Row.Settings = Text(SettingsJson(*seat.Assigned));
  }
  seat.Since = seat.Row.Joined;
  // If the write fails, memory has gained neither seat nor token, so a student does not get a seat
  // that a restart would lose.
  if (!Store([&] { store_.AddSeat(seat.Row); })) {
    link.Send(ErrorText("store", "the hub cannot save right now; tell the teacher"));
    return;
  }
  tokens_[seat.Row.TokenHash] = {m.Code, seat.Row.Seat};
  c->Seats.push_back(std::move(seat));
  const TSeat& s = c->Seats.back();
  link.Send(Text({{"t", "joined"},
                  {"code", m.Code},
                  {"seat", s.Row.Seat},
                  {"nick", s.Row.Nick},
                  {"token", token}}));
  SeatChanged(*c, s);
}

void TSessions::Hello(TLink& link, TClient& client, const TMessage& m) {
  const auto it = tokens_.find(Sha256Hex(m.Token));
  TClass* c = it == tokens_.end() ? nullptr : FindClass(it->second.first);
  if (!c || c->Row.Ended) {
    if (client.Role == TRole::Student) Unbind(link, client);
    link.Send(ErrorText("bad-token", "this seat is not in a running class"));
    return;
  }
  // A second hello on one link gives back its earlier seat first, so Connections counts each link
  // once.
  if (client.Role == TRole::Student) Unbind(link, client);
  client.Role = TRole::Student;
  client.Code = it->second.first;
  client.Seat = it->second.second;
  client.Launch = m.Launch;
  // Not null here: a token entry is made together with its seat, and seats are marked as removed
  // but not taken out of the list.
  TSeat& s = *FindSeat(client);
  if (s.Connections++ == 0) s.Since = config_.Now();
  // Looked up without making the launch. Received has flushed by now, so acked covers the acts
  // that were pending, and the page can go on from acked + 1.
  const TLaunchPlay* launch = s.Play.FindLaunch(m.Launch);
  json welcome = {{"t", "welcome"},
                  {"code", c->Row.Code},
                  {"seat", s.Row.Seat},
                  {"nick", s.Row.Nick},
                  {"paused", c->Row.Paused},
                  {"settings", s.Assigned ? SettingsJson(*s.Assigned) : json(nullptr)},
                  {"acked", launch ? launch->Acked : 0}};
  link.Send(Text(welcome));
  // StoreState tells only changes, so a page arriving while the store is failing is told here.
  if (!storeOk_) link.Send(Text({{"t", "store"}, {"ok", false}}));
  SeatChanged(*c, s);
}

void TSessions::Act(TLink& link, TClient& client, const TAct& act) {
  // A launch's next act is played on its last one's outcome: that one is stored first.
  for (const TPending& p : pending_) {
    if (p.Seat == client.Seat && p.Code == client.Code && p.Launch == client.Launch) {
      // Flush empties pending_, so the loop over it must end at once.
      Flush();
      break;
    }
  }
  TClass* c = FindClass(client.Code);
  TSeat* s = FindSeat(client);
  if (!c || !s) return;
  const TLaunchPlay* known = s->Play.FindLaunch(client.Launch);
  const std::int64_t acked = known ? known->Acked : 0;
  // Say acked is 5: seq 4 or 5 is acknowledged again, 6 is played, and 8 is refused as a gap. This
  // test comes before the one for a pause, so a page that missed an acknowledgement gets it even
  // in a paused class.
  if (act.Seq <= acked) {
    link.Send(Text({{"t", "ack"}, {"seq", act.Seq}}));  // stored before: not played twice
    return;
  }
  if (act.Seq != acked + 1) {
    link.Send(Refused(act.Seq, "gap"));
    return;
  }
  if (c->Row.Paused) {
    link.Send(Refused(act.Seq, "paused"));
    return;
  }
  TLaunchPlay& launch = s->Play.Launch(client.Launch);
  const TActOutcome outcome = PlayAct(launch, act);
  TActRow row{c->Row.Code, s->Row.Seat, client.Launch, act.Seq, act.Reset, act.A, act.B, act.C,
              config_.Now(), outcome.Stats.Violated, outcome.Stats.Caught,
              outcome.Stats.MinProb, outcome.Stats.MaxProb, outcome.Stats.ProbSum};
  try {
    // The batch's first act opens the transaction that Flush commits. Other changes to the store
    // must not run inside it, which is why Received flushes before them.
    if (pending_.empty()) store_.Begin();
    store_.AddAct(row);
  } catch (const TStoreError&) {
    // Nothing of the batch is kept: every act in it is refused, this one too.
    Refuse(std::move(pending_));
    pending_.clear();
    link.Send(Refused(act.Seq, "store"));
    return;
  }
  // The bare link pointer stays good because Disconnected flushes before the link goes.
  pending_.push_back({&link, c->Row.Code, s->Row.Seat, client.Launch, act, outcome});
  // Without RequestFlush each act is committed alone. With it, acts that arrive before Flush runs
  // join the same batch, so one request is enough.
  if (!config_.RequestFlush) {
    Flush();
  } else if (!flushRequested_) {
    flushRequested_ = true;
    config_.RequestFlush();
  }
}

// No launch was changed, as Apply waits for the commit, so the page can send the same seq again.
void TSessions::Refuse(std::vector<TPending> batch) {
  store_.Rollback();
  for (const TPending& p : batch) p.Link->Send(Refused(p.Act.Seq, "store"));
  StoreState(false);
}

void TSessions::Flush() {
  flushRequested_ = false;
  if (pending_.empty()) return;
  // pending_ is emptied before the commit, so the next act starts a new transaction whether this
  // one succeeds or fails.
  std::vector<TPending> batch = std::move(pending_);
  pending_.clear();
  try {
    store_.Commit();
  } catch (const TStoreError&) {
    Refuse(std::move(batch));
    return;
  }
  StoreState(true);
  // An acknowledgement tells the page that its act is stored, so it comes after the commit. The
  // outcomes played earlier still fit their launches, because Act lets one launch have no more
  // than one act in a batch.
  for (TPending& p : batch) {
    TClass& c = *FindClass(p.Code);
    TSeat& s = c.Seats[static_cast<std::size_t>(p.Seat - 1)];
    s.Play.Apply(s.Play.Launch(p.Launch), p.Act, p.Outcome);
    p.Link->Send(Text({{"t", "ack"}, {"seq", p.Act.Seq}}));
    SeatChanged(c, s);
  }
}

void TSessions::Teacher(TLink& link, TClient& client, const TMessage& m) {
  if (client.Role != TRole::Teacher) {
    // A seat's link that sends even the right key is closed: a connection cannot turn from student
    // to teacher.
    if (m.Kind != TKind::Teacher || !TeacherKeyIs(m.Key) || client.Role != TRole::None) {
      link.Close();  // the teacher's controls only after the key, and a wrong key ends it
      return;
    }
    client.Role = TRole::Teacher;
    link.Send(Text({{"t", "teacher"}, {"store", storeOk_}}));
    return;
  }
  TClass* c = FindClass(client.Code);
  const auto needClass = [&] {
    if (!c) link.Send(ErrorText("no-class", "open a class first"));
    return c != nullptr;
  };
  switch (m.Kind) {
    case TKind::Teacher:
      break;
    case TKind::Classes:
      link.Send(Text({{"t", "classes"}, {"list", ClassesJson()}}));
      break;
    case TKind::Start: {
      TClassRow row;
      // Draws again while the code is taken. Ended classes stay in classes_, so their codes are
      // not given out again.
      do row.Code = RandomFrom(CodeAlphabet, CodeLength);
      while (classes_.count(row.Code));
      row.Created = config_.Now();
      if (!Store([&] { store_.AddClass(row); })) {
        link.Send(ErrorText("store", "the store cannot be written"));
        break;
      }
      classes_[row.Code].Row = row;
      order_.push_back(row.Code);
      client.Code = row.Code;
      link.Send(Text(ClassJson(classes_[row.Code])));
      break;
    }
    case TKind::Open:
      if (TClass* opened = FindClass(m.Code)) {
        client.Code = m.Code;
        link.Send(Text(ClassJson(*opened)));
      } else {
        link.Send(ErrorText("no-class", "there is no class with this code"));
      }
      break;
    case TKind::Lock:
    case TKind::Pause:
    case TKind::End: {
      if (!needClass()) break;
      // The change is made on a copy and taken over once it is stored, so a failed write leaves
      // the class as it was. Ended can only be set here, not cleared.
      TClassRow row = c->Row;
      (m.Kind == TKind::Lock ? row.Locked : m.Kind == TKind::Pause ? row.Paused : row.Ended) =
          m.Kind == TKind::End ? true : m.Flag;
      if (!Store([&] { store_.UpdateClass(row); })) {
        link.Send(ErrorText("store", "the store cannot be written"));
        break;
      }
      c->Row = row;
      if (m.Kind == TKind::Pause) {
        for (const TSeat& s : c->Seats) {
          ToSeat(c->Row.Code, s.Row.Seat, Text({{"t", "paused"}, {"paused", row.Paused}}), false);
        }
      } else if (m.Kind == TKind::End) {
        for (const TSeat& s : c->Seats) {
          // Without its entry the token gets bad-token at a later hello, and the unbinding on the
          // next line stops the links already open from sending acts.
          tokens_.erase(s.Row.TokenHash);
          ToSeat(c->Row.Code, s.Row.Seat, Text({{"t", "ended"}}), true);
        }
      }
      ToTeachers(c->Row.Code, Text(ClassJson(*c)));
      break;
    }
    case TKind::Remove: {
      if (!needClass()) break;
      if (m.Seat > static_cast<std::int64_t>(c->Seats.size())) {
        link.Send(ErrorText("no-seat", "there is no such seat"));
        break;
      }
      TSeat& s = c->Seats[static_cast<std::size_t>(m.Seat - 1)];
      TSeatRow row = s.Row;
      // Marked and not erased: the seats after it keep their numbers, the nickname stays taken and
      // its rows stay in the export.
      row.Removed = true;
      if (!Store([&] { store_.UpdateSeat(row); })) {
        link.Send(ErrorText("store", "the store cannot be written"));
        break;
      }
      s.Row = row;
      tokens_.erase(row.TokenHash);
      ToSeat(c->Row.Code, row.Seat, Text({{"t", "removed"}}), true);
      SeatChanged(*c, s);
      break;
    }
    case TKind::Assign:
      if (needClass()) Assign(*c, m);
      break;
    default:
      link.Send(ErrorText("not-here", "a student's message on the teacher's connection"));
      break;
  }
}

void TSessions::Assign(TClass& c, const TMessage& m) {
  std::vector<TSeat*> seats;
  for (TSeat& s : c.Seats) {
    // Removed seats get nothing and take no step of a spread.
    if (!s.Row.Removed) seats.push_back(&s);
  }
  std::vector<TSettings> given(seats.size(), m.Settings);
  json assignment = {{"settings", SettingsJson(m.Settings)}};
  if (m.Spread) {
    // Seat k of n gets From + (To - From) * k / (n - 1), rounded to the nearest integer.
    const double from = m.Spread->From, to = m.Spread->To;
    const std::size_t n = seats.size();
    for (std::size_t k = 0; k < n; ++k) {
      // From 10 to 20 over four seats gives 10, 13.33, 16.67 and 20, kept as 10, 13, 17 and 20. A
      // single seat takes the from value, as n - 1 would be a division by zero. With no seats the
      // loop does not run.
      const double v = n == 1 ? from : from + (to - from) * static_cast<double>(k) /
                                                  static_cast<double>(n - 1);
      SettingByIndex(given[k], m.Spread->Setting) = static_cast<std::int32_t>(std::lround(v));
    }
    assignment["spread"] = {{"name", SettingNames[m.Spread->Setting]},
                            {"from", m.Spread->From},
                            {"to", m.Spread->To}};
  }
  TClassRow classRow = c.Row;
  classRow.Settings = Text(assignment);
  std::vector<TSeatRow> rows;
  for (std::size_t k = 0; k < seats.size(); ++k) {
    rows.push_back(seats[k]->Row);
    rows.back().Settings = Text(SettingsJson(given[k]));
  }
  const bool stored = Store([&] {
    // Class and seats are written together or not at all, so a restart does not find some seats
    // with the new settings and others with the old.
    store_.Atomically([&] {
      store_.UpdateClass(classRow);
      for (const TSeatRow& r : rows) store_.UpdateSeat(r);
    });
  });
  if (!stored) {
    ToTeachers(c.Row.Code, ErrorText("store", "the store cannot be written"));
    return;
  }
  c.Row = classRow;
  for (std::size_t k = 0; k < seats.size(); ++k) {
    seats[k]->Row = rows[k];
    seats[k]->Assigned = given[k];
    ToSeat(c.Row.Code, seats[k]->Row.Seat,
           Text({{"t", "assign"}, {"settings", SettingsJson(given[k])}}), false);
  }
  ToTeachers(c.Row.Code, Text(ClassJson(c)));
}

// Runs one change of the store; callers touch memory only when it gives true. A TStoreError is
// turned into false, while any other exception passes through.
bool TSessions::Store(const std::function<void()>& change) {
  try {
    change();
  } catch (const TStoreError&) {
    StoreState(false);
    return false;
  }
  StoreState(true);
  return true;
}

void TSessions::StoreState(bool ok) {
  if (ok == storeOk_) return;
  storeOk_ = ok;
  const std::string text = Text({{"t", "store"}, {"ok", ok}});
  // Send must not lead to Disconnected before it returns, as that would erase from the map under
  // this loop. TWsSession keeps to this by reaching Gone only from its callbacks.
  for (auto& [link, client] : clients_) {
    if (client.Role != TRole::None) link->Send(text);
  }
}

void TSessions::ToTeachers(const std::string& code, const std::string& text) {
  for (auto& [link, client] : clients_) {
    if (client.Role == TRole::Teacher && client.Code == code) link->Send(text);
  }
}

void TSessions::ToSeat(const std::string& code, std::int64_t seat, const std::string& text,
                       bool unbind) {
  for (auto& [link, client] : clients_) {
    if (client.Role != TRole::Student || client.Code != code || client.Seat != seat) continue;
    link->Send(text);
    if (unbind) Unbind(*link, client);
  }
}

void TSessions::SeatChanged(const TClass& c, const TSeat& s) {
  json row = SeatJson(s);
  row["t"] = "seat";
  row["code"] = c.Row.Code;
  ToTeachers(c.Row.Code, Text(row));
}

json TSessions::SeatJson(const TSeat& s) const {
  const TSeatPlay& p = s.Play;
  // Null means not yet: settings and mean appear with the first act, a reset included, but
  // violated and caught only after a period has run. A ProbSum of 4250 goes out as a mean of 42.5.
  json out = {{"seat", s.Row.Seat},
              {"nick", s.Row.Nick},
              {"connected", s.Connections > 0},
              {"since", s.Since},
              {"settings", p.LastSettings() ? SettingsJson(*p.LastSettings()) : json(nullptr)},
              {"assigned", s.Assigned ? SettingsJson(*s.Assigned) : json(nullptr)},
              {"periods", p.Periods()},
              {"violated", p.Periods() ? json(p.Last().Violated) : json(nullptr)},
              {"caught", p.Periods() ? json(p.Last().Caught) : json(nullptr)},
              {"mean", p.LastSettings() ? json(static_cast<double>(p.ProbSum()) / 100.0)
                                        : json(nullptr)},
              {"series", p.Series()},
              {"removed", s.Row.Removed}};
  return out;
}

json TSessions::ClassJson(const TClass& c) const {
  json seats = json::array();
  for (const TSeat& s : c.Seats) seats.push_back(SeatJson(s));
  const json assignment =
      c.Row.Settings.empty() ? json(nullptr) : json::parse(c.Row.Settings, nullptr, false);
  return {{"t", "class"},
          {"code", c.Row.Code},
          {"join", JoinLink(c.Row.Code)},
          {"created", c.Row.Created},
          {"locked", c.Row.Locked},
          {"paused", c.Row.Paused},
          {"ended", c.Row.Ended},
          {"assigned", assignment.is_discarded() ? json(nullptr) : assignment},
          {"store", storeOk_},
          {"seats", seats}};
}

json TSessions::ClassesJson() const {
  json list = json::array();
  for (const std::string& code : order_) {
    const TClass& c = classes_.at(code);
    list.push_back({{"code", code},
                    {"created", c.Row.Created},
                    {"ended", c.Row.Ended},
                    {"seats", c.Seats.size()}});
  }
  return list;
}

std::optional<std::string> TSessions::ClassCsv(std::string_view key,
                                               const std::string& code) const {
  const TClass* c = TeacherKeyIs(key) ? FindClass(code) : nullptr;
  if (!c) return std::nullopt;
  std::vector<TExportSeat> seats;
  // The rows are lent by pointer and not copied, so the list must be used before another act is
  // applied. Removed seats are included.
  for (const TSeat& s : c->Seats) seats.push_back({s.Row.Seat, s.Row.Nick, &s.Play.Rows()});
  return ClassCsvText(seats);
}

std::optional<std::string> TSessions::ClassMetadata(std::string_view key,
                                                    const std::string& code) const {
  const TClass* c = TeacherKeyIs(key) ? FindClass(code) : nullptr;
  if (!c) return std::nullopt;
  std::uint64_t rows = 0;
  for (const TSeat& s : c->Seats) {
    // Rows are counted by their line ends, which is right only while each row ends in one newline
    // and holds no other.
    rows += static_cast<std::uint64_t>(std::count(s.Play.Rows().begin(), s.Play.Rows().end(), '\n'));
  }
  return ClassMetadataText(code, c->Row.Created, rows);
}
