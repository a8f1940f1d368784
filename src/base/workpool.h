#pragma once

#include <QThreadPool>

#include <concepts>
#include <future>
#include <memory>
#include <utility>

// The one pool of threads for the program's parallel work: an import's fits, the thumbnails'
// decodes, Refresh's hashing. Sized once, from the cores the process may run on; work queued
// beyond that waits for a thread.
[[nodiscard]] QThreadPool& WorkPool();

// Work run on the pool whose end is awaited: by Get, which gives its result or raises whatever
// it raised, or else by the destructor, so that work using its caller's objects never outlives
// them (also when the caller leaves by a throw).
template <class T>
class PooledWork {
 public:
  template <std::invocable Work>
  explicit PooledWork(Work work) {
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
    result_ = task->get_future();
    WorkPool().start([task] { (*task)(); });
  }
  ~PooledWork() {
    if (result_.valid()) result_.wait();
  }
  PooledWork(PooledWork&&) noexcept = default;
  PooledWork& operator=(PooledWork&&) = delete;
  PooledWork(const PooledWork&) = delete;
  PooledWork& operator=(const PooledWork&) = delete;

  T Get() { return result_.get(); }

 private:
  std::future<T> result_;
};
