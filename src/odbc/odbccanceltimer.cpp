#include "odbccanceltimer.h"

#include <chrono>

#include "odbcstatement.h"

OdbcCancelTimer::OdbcCancelTimer(OdbcStatement& statement, int seconds)
    : thread_([this, &statement, seconds] {
        std::unique_lock lock(mutex_);
        if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
          statement.Cancel();
        }
      }) {}

OdbcCancelTimer::~OdbcCancelTimer() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  done_.notify_one();
  thread_.join();
}
