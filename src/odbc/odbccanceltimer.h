#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class OdbcStatement;

// Cancels a statement that is still running when its time is up, for drivers that accept the
// query time-out but do not act on it while a statement runs (SQLite's). Lives for the length
// of the statement's work on the calling thread.
class OdbcCancelTimer {
 public:
  OdbcCancelTimer(OdbcStatement& statement, int seconds);
  ~OdbcCancelTimer();
  OdbcCancelTimer(const OdbcCancelTimer&) = delete;
  OdbcCancelTimer& operator=(const OdbcCancelTimer&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};
