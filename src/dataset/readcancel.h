#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class OdbcConnection;

// The user's cancel of a read of the whole table (Open, Refresh) while the table's worker runs
// it: offered only once the read runs over a connection whose engine ends a cancelled
// statement cleanly, and from then on it stops the statement running there. Once the read is
// over it stops nothing more, and the read's outcome is dropped when a cancel came before
// that, whatever the read gave: the table stays as it was. The driver's cancel may wait for the
// server (it connects anew, or waits for the server's answer), so it runs on a thread of its
// own, never on the caller's: a window stays painting and answering meanwhile.
class ReadCancel {
 public:
  ReadCancel() = default;
  ~ReadCancel();
  ReadCancel(const ReadCancel&) = delete;
  ReadCancel& operator=(const ReadCancel&) = delete;

  // The read runs over `connection` now (on the worker); offered where `clean` says the engine
  // ends a cancelled statement cleanly.
  void Offer(const std::shared_ptr<OdbcConnection>& connection, bool clean);
  [[nodiscard]] bool Offered() const;
  // Stops the statement running now, and returns at once; safe from any thread. A cancel
  // between two statements of the read stops none: asked again until the read is over (once
  // the one before has come back), it stops the next.
  void Request();

  // Runs the read on the worker: its result, or nothing when a cancel came before it was over
  // (a cancelled statement fails with the driver's text, which the user need not hear).
  template <class Read>
  auto Run(Read&& read) -> std::optional<decltype(read())> {
    std::optional<decltype(read())> result;
    try {
      result.emplace(read());
    } catch (...) {
      if (End()) return std::nullopt;
      throw;
    }
    if (End()) return std::nullopt;
    return result;
  }

 private:
  // The read is over: no request reaches it from now on, and none still under way outlives it
  // (a statement that follows on the connection is not the read's). Says whether one came.
  bool End();

  mutable std::mutex mutex_;
  std::shared_ptr<OdbcConnection> connection_;
  bool requested_ = false;
  bool ended_ = false;
  bool cancelling_ = false;  // the canceller asks the driver now
  std::thread canceller_;
};
