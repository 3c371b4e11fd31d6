// Classes and seats: who may do what, each student's acts replayed and stored before they are
// acknowledged, and the teacher's page kept up to date. Knows the store below it; the network
// above it is only a link per connection that can send a text and be closed.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Protocol.h"
#include "SeatPlay.h"
#include "Store.h"

// One connection as the sessions see it.
class TLink {
 public:
  virtual ~TLink() = default;
  virtual void Send(const std::string& text) = 0;
  // Closes the connection after what was sent.
  virtual void Close() = 0;
  // The peer's address, for the bound on failed joins.
  virtual const std::string& Address() const = 0;
};

struct TSessionsConfig {
  std::string TeacherKey;
  std::string PublicBase;  // "http://HOST:PORT": join links are PublicBase + "/join/" + code
  // Milliseconds since the Unix epoch; tests set their own.
  std::function<std::int64_t()> Now;
  // Acts are stored in batches, one write to disk for all that arrive together, and each is
  // acknowledged once its batch is stored. When set, this is called when a batch opens and
  // must have Flush called soon (the network posts it behind the messages already read);
  // when not set, each act is its own batch.
  std::function<void()> RequestFlush;
  // Failed joins: an address may fail this many at once, then one per RefillMs.
  int FailedJoinBurst = 10;
  std::int64_t FailedJoinRefillMs = 3000;
  // Seats a class may have (removed ones count): joins beyond are refused, so that a page
  // joining under ever new nicknames cannot grow the memory and the store without end.
  std::size_t MaxSeats = 1000;
};

class TSessions {
 public:
  // Loads the store's classes and replays every stored act.
  TSessions(TStore& store, TSessionsConfig config);

  void Connected(TLink& link);
  void Disconnected(TLink& link);
  // A received text: decoded, checked, acted on; every reply goes through the link.
  void Received(TLink& link, std::string_view text);

  // The class CSV and its metadata, for a request carrying the teacher's key; nothing when the
  // key is wrong or there is no such class.
  std::optional<std::string> ClassCsv(std::string_view key, const std::string& code) const;
  std::optional<std::string> ClassMetadata(std::string_view key, const std::string& code) const;
  bool TeacherKeyIs(std::string_view key) const;
  // Stores the open batch of acts, then acknowledges them (or refuses them all).
  void Flush();
  bool StoreOk() const { return storeOk_; }
  void SetPublicBase(std::string base) { config_.PublicBase = std::move(base); }
  // The join link of a class code.
  std::string JoinLink(const std::string& code) const;

 private:
  struct TSeat {
    TSeatRow Row;
    std::optional<TSettings> Assigned;
    TSeatPlay Play;
    int Connections = 0;
    std::int64_t Since = 0;  // when it last connected or disconnected
  };
  struct TClass {
    TClassRow Row;
    std::vector<TSeat> Seats;  // seat n at index n - 1
  };
  enum class TRole { None, Student, Teacher };
  struct TClient {
    TRole Role = TRole::None;
    std::string Code;  // the student's class, or the class the teacher has open
    std::int64_t Seat = 0;
    std::string Launch;
  };
  struct TPending {
    TLink* Link;
    std::string Code;
    std::int64_t Seat;
    std::string Launch;
    TAct Act;
    TActOutcome Outcome;
  };
  struct TBucket {
    double Tokens = 0;
    std::int64_t At = 0;
  };

  void Student(TLink& link, TClient& client, const TMessage& m);
  void Teacher(TLink& link, TClient& client, const TMessage& m);
  void Join(TLink& link, const TMessage& m);
  void Hello(TLink& link, TClient& client, const TMessage& m);
  void Act(TLink& link, TClient& client, const TAct& act);
  void Assign(TClass& c, const TMessage& m);
  void Unbind(TLink& link, TClient& client);

  void Refuse(std::vector<TPending> batch);
  // Runs a change of the store; on failure the teachers hear of it and false is returned.
  bool Store(const std::function<void()>& change);
  void StoreState(bool ok);

  TClass* FindClass(const std::string& code);
  const TClass* FindClass(const std::string& code) const;
  TSeat* FindSeat(const TClient& client);
  nlohmann::json SeatJson(const TSeat& s) const;
  nlohmann::json ClassJson(const TClass& c) const;
  nlohmann::json ClassesJson() const;
  void ToTeachers(const std::string& code, const std::string& text);
  void ToSeat(const std::string& code, std::int64_t seat, const std::string& text, bool unbind);
  void SeatChanged(const TClass& c, const TSeat& s);
  double Refilled(const TBucket& b, std::int64_t now) const;
  bool JoinAllowed(const std::string& address);
  void JoinFailed(const std::string& address);

  TStore& store_;
  TSessionsConfig config_;
  std::map<std::string, TClass> classes_;
  std::vector<std::string> order_;  // codes in the order the classes were made
  std::map<std::string, std::pair<std::string, std::int64_t>> tokens_;  // hash -> class, seat
  std::map<TLink*, TClient> clients_;
  std::map<std::string, TBucket> failedJoins_;
  bool storeOk_ = true;
  std::vector<TPending> pending_;  // acts of the open batch, at most one per launch
  bool flushRequested_ = false;
};
