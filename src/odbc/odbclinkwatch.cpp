#include "odbc/odbclinkwatch.h"

#include <unistd.h>

#include <fstream>
#include <string>

#include "odbc/odbcconnection.h"

namespace {

// How often the watcher looks whether the worker ran.
constexpr std::chrono::milliseconds kLook{250};

// The scheduler's account of the thread (time on a processor, time waiting for one, slices
// run): it changes whenever the thread runs. Empty when it cannot be read, which counts as not
// run.
std::string RunsOf(pid_t thread) {
  std::ifstream stats("/proc/self/task/" + std::to_string(thread) + "/schedstat");
  std::string line;
  std::getline(stats, line);
  return line;
}

}  // namespace

OdbcLinkWatch::OdbcLinkWatch(int seconds) : limit_(seconds), watcher_([this] { Run(); }) {}

OdbcLinkWatch::~OdbcLinkWatch() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_one();
  watcher_.join();
}

OdbcLinkWatch::Watched::Watched(OdbcLinkWatch* watch, const OdbcConnection& connection)
    : watch_(watch) {
  if (watch_ != nullptr) watch_->Start(connection);
}

OdbcLinkWatch::Watched::~Watched() {
  if (watch_ != nullptr) watch_->Stop();
}

void OdbcLinkWatch::Start(const OdbcConnection& connection) {
  {
    const std::lock_guard lock(mutex_);
    watched_ = &connection;
    worker_ = ::gettid();
  }
  changed_.notify_one();
}

void OdbcLinkWatch::Stop() noexcept {
  const std::lock_guard lock(mutex_);
  watched_ = nullptr;
}

void OdbcLinkWatch::Run() {
  std::unique_lock lock(mutex_);
  while (!ending_) {
    if (watched_ == nullptr) {
      changed_.wait(lock);
      continue;
    }
    const OdbcConnection* watched = watched_;
    std::string runs = RunsOf(worker_);
    auto ran = std::chrono::steady_clock::now();
    while (!ending_ && watched_ == watched) {
      changed_.wait_for(lock, kLook);
      if (ending_ || watched_ != watched) break;
      const std::string now = RunsOf(worker_);
      if (now != runs) {
        runs = now;
        ran = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - ran >= limit_) {
        // Under the lock: Stop waits, so the connection is still there.
        watched_->EndLink();
        watched_ = nullptr;
      }
    }
  }
}
