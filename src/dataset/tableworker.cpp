#include "dataset/tableworker.h"

#include <chrono>
#include <exception>
#include <utility>

#include "dataset/readcancel.h"

namespace {

// How long a thread watches for the other before it sleeps: longer than a post on a local
// database, short enough to go unseen in a window.
constexpr std::chrono::microseconds kWatchFor{1000};

template <class Done>
bool WatchFor(Done&& done) {
  const auto until = std::chrono::steady_clock::now() + kWatchFor;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace

TableWorker::~TableWorker() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TableWorker::Start(TableWork what, std::function<void()> job, ReadCancel* cancel) {
  {
    const std::lock_guard lock(mutex_);
    what_ = what;
    cancel_ = cancel;
    job_ = std::move(job);
    finished_ = false;
    pending_ = true;
  }
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Run(); });
  } else {
    changed_.notify_all();
  }
}

bool TableWorker::FinishesAtOnce() const {
  return WatchFor([this] { return finished_.load(); });
}

void TableWorker::WaitUntilFinished() {
  (void)FinishesAtOnce();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return finished_.load(); });
  if (escaped_) std::rethrow_exception(std::exchange(escaped_, nullptr));
}

TableWork TableWorker::What() const {
  const std::lock_guard lock(mutex_);
  return what_;
}

bool TableWorker::Finished() const { return finished_; }

void TableWorker::WakeWhenFinished(std::function<void()> wake) {
  std::unique_lock lock(mutex_);
  if (finished_ && wake) {
    lock.unlock();
    wake();
    return;
  }
  wake_ = std::move(wake);
}

bool TableWorker::Cancellable() const {
  const std::lock_guard lock(mutex_);
  return cancel_ != nullptr && cancel_->Offered();
}

void TableWorker::Cancel() {
  const std::lock_guard lock(mutex_);
  if (cancel_ != nullptr) cancel_->Request();
}

void TableWorker::Run() {
  for (;;) {
    // The next job often follows at once (the post of a move, then the next post).
    (void)WatchFor([this] { return pending_.load(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return job_ || stopping_; });
    if (!job_) return;
    std::function<void()> job = std::exchange(job_, nullptr);
    pending_ = false;
    lock.unlock();
    std::exception_ptr escaped;
    try {
      job();
    } catch (...) {
      // Nothing of the window may be touched here: the waiting thread raises it.
      escaped = std::current_exception();
    }
    lock.lock();
    escaped_ = escaped;
    cancel_ = nullptr;
    finished_ = true;
    changed_.notify_all();
    // Under the lock: a waiter withdraws its wake before it goes.
    if (wake_) std::exchange(wake_, nullptr)();
  }
}
