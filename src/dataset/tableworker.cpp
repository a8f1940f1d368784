#include "dataset/tableworker.h"

#include <exception>
#include <utility>

#include "base/exceptionsink.h"

TableWorker::~TableWorker() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TableWorker::Start(TableWork what, std::function<void()> job) {
  {
    const std::lock_guard lock(mutex_);
    what_ = what;
    job_ = std::move(job);
    finished_ = false;
  }
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Run(); });
  } else {
    changed_.notify_all();
  }
}

void TableWorker::WaitUntilFinished() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return finished_; });
}

TableWork TableWorker::What() const {
  const std::lock_guard lock(mutex_);
  return what_;
}

bool TableWorker::Finished() const {
  const std::lock_guard lock(mutex_);
  return finished_;
}

void TableWorker::WakeWhenFinished(std::function<void()> wake) {
  std::unique_lock lock(mutex_);
  if (finished_ && wake) {
    lock.unlock();
    wake();
    return;
  }
  wake_ = std::move(wake);
}

void TableWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return job_ || stopping_; });
    if (!job_) return;
    std::function<void()> job = std::exchange(job_, nullptr);
    lock.unlock();
    try {
      job();
    } catch (...) {
      ReportException(std::current_exception());
    }
    lock.lock();
    finished_ = true;
    changed_.notify_all();
    // Under the lock: a waiter withdraws its wake before it goes.
    if (wake_) std::exchange(wake_, nullptr)();
  }
}
