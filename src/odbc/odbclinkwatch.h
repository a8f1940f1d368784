#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class OdbcConnection;

// Ends the link of a connection whose call waits on a server that has stopped answering, for
// drivers with no limit of their own on a wait for the server (libpq under psqlODBC: the
// kernel of a stopped server still acknowledges every packet, so neither keepalives nor
// tcp_user_timeout see it). The work is watched on the thread that does it: when that thread
// has not run at all for the limit, it waits on the server, and the link is ended
// (OdbcConnection::EndLink), which fails the driver's call as on a lost link. A thread that
// receives data, however slowly, runs; a wait for a lock ends at the server's own time-out,
// which the limit leaves room for. The watcher runs on a thread of its own, one piece of work
// at a time.
class OdbcLinkWatch {
 public:
  explicit OdbcLinkWatch(int seconds);
  ~OdbcLinkWatch();
  OdbcLinkWatch(const OdbcLinkWatch&) = delete;
  OdbcLinkWatch& operator=(const OdbcLinkWatch&) = delete;

  // Watches the calling thread's work on the connection while it lives (nothing without a
  // watch); the connection outlives it.
  class Watched {
   public:
    Watched(OdbcLinkWatch* watch, const OdbcConnection& connection);
    ~Watched();
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

   private:
    OdbcLinkWatch* watch_;
  };

 private:
  void Start(const OdbcConnection& connection);
  void Stop() noexcept;
  void Run();

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const OdbcConnection* watched_ = nullptr;
  pid_t worker_ = 0;  // the thread doing the watched work
  bool ending_ = false;
  std::thread watcher_;
};
