#pragma once

#include <memory>
#include <mutex>
#include <optional>

class OdbcConnection;

// The user's cancel of a read of the whole table (Open, Refresh) while the table's worker runs
// it: offered only once the read runs over a connection whose engine ends a cancelled
// statement cleanly, and from then on it stops the statement running there. Once the read is
// over it stops nothing more, and the read's outcome is dropped when a cancel came before
// that, whatever the read gave: the table stays as it was.
class ReadCancel {
 public:
  ReadCancel() = default;
  ReadCancel(const ReadCancel&) = delete;
  ReadCancel& operator=(const ReadCancel&) = delete;

  // The read runs over `connection` now (on the worker); offered where `clean` says the engine
  // ends a cancelled statement cleanly.
  void Offer(const std::shared_ptr<OdbcConnection>& connection, bool clean);
  [[nodiscard]] bool Offered() const;
  // Stops the statement running now; safe from any thread. A cancel between two statements of
  // the read stops none: asked again until the read is over, it stops the next.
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
  // The read is over: no request reaches it from now on. Says whether one came before.
  bool End();

  mutable std::mutex mutex_;
  std::shared_ptr<OdbcConnection> connection_;
  bool requested_ = false;
  bool ended_ = false;
};
