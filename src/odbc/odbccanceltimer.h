// Internal to the ODBC library: statements arm the timer through OdbcStatement only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class OdbcStatement;

// Cancels the statement running on a connection when its time is up, for drivers that accept
// the query time-out but do not act on it while a statement runs (SQLite's). One thread per
// connection watches the statement armed last, so that a statement costs no thread of its own.
class OdbcCancelTimer {
 public:
  explicit OdbcCancelTimer(int seconds);
  ~OdbcCancelTimer();
  OdbcCancelTimer(const OdbcCancelTimer&) = delete;
  OdbcCancelTimer& operator=(const OdbcCancelTimer&) = delete;

  // The statement's work starts now: it is cancelled when the time is up, unless disarmed.
  void Arm(OdbcStatement& statement);
  // Its work is over (nothing when another statement was armed since). Once this returns, the
  // timer no longer touches the statement.
  void Disarm(const OdbcStatement& statement) noexcept;
  // Whether the statement's work is being watched now.
  [[nodiscard]] bool Watches(const OdbcStatement& statement) const;

 private:
  // The watcher thread's body; what fails in it goes to the window.
  void Watch();
  void WatchArmed();

  const std::chrono::seconds limit_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  OdbcStatement* armed_ = nullptr;
  std::chrono::steady_clock::time_point deadline_;
  // The deadline the watcher sleeps until; none while it waits for a statement.
  std::optional<std::chrono::steady_clock::time_point> sleepingUntil_;
  bool ending_ = false;
  std::thread watcher_;
};
