#include "odbc/odbccanceltimer.h"

#include "base/exceptionsink.h"
#include "odbc/odbcstatement.h"

OdbcCancelTimer::OdbcCancelTimer(int seconds) : limit_(seconds), watcher_([this] { Watch(); }) {}

OdbcCancelTimer::~OdbcCancelTimer() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_one();
  watcher_.join();
}

void OdbcCancelTimer::Arm(OdbcStatement& statement) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    armed_ = &statement;
    deadline_ = std::chrono::steady_clock::now() + limit_;
    // A watcher asleep until an earlier deadline looks again then, by itself: a wake-up for
    // each statement would cost a statement as much as a short read.
    wake = !sleepingUntil_ || *sleepingUntil_ > deadline_;
  }
  if (wake) changed_.notify_one();
}

void OdbcCancelTimer::Disarm(const OdbcStatement& statement) noexcept {
  std::lock_guard lock(mutex_);
  if (armed_ == &statement) armed_ = nullptr;
}

bool OdbcCancelTimer::Watches(const OdbcStatement& statement) const {
  std::lock_guard lock(mutex_);
  return armed_ == &statement;
}

void OdbcCancelTimer::Watch() {
  try {
    WatchArmed();
  } catch (...) {
    ReportFromWorker(std::current_exception());
  }
}

void OdbcCancelTimer::WatchArmed() {
  std::unique_lock lock(mutex_);
  while (!ending_) {
    if (armed_ == nullptr) {
      sleepingUntil_.reset();
      changed_.wait(lock);
      continue;
    }
    const auto deadline = deadline_;
    const OdbcStatement* watched = armed_;
    sleepingUntil_ = deadline;
    const bool changed = changed_.wait_until(
        lock, deadline, [&] { return ending_ || armed_ != watched || deadline_ != deadline; });
    if (changed) continue;
    // Under the lock: Disarm waits, so the statement is still there.
    armed_->Cancel();
    armed_ = nullptr;
  }
}
