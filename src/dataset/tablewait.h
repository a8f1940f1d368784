#pragma once

#include <functional>

// What the table's worker does while the window's thread waits for it.
enum class TableWork { Opening, Storing, Deleting, ReadingAgain, Closing };

// One wait of the window's thread for the table's worker, as the table hands it to its wait
// hook (TADOQuery::Wait). The hook returns once Finished() is true; the table then ends the
// operation on its own thread, with its notifications and failures as if it had run in place.
class TableWait {
 public:
  TableWait() = default;
  virtual ~TableWait() = default;
  TableWait(const TableWait&) = delete;
  TableWait& operator=(const TableWait&) = delete;

  [[nodiscard]] virtual TableWork What() const = 0;
  // Safe from any thread.
  [[nodiscard]] virtual bool Finished() const = 0;
  // Whether the work ends within a moment (a post on a local database does), watched without
  // sleeping: for such a wait a window's event loop would cost more than the work.
  [[nodiscard]] virtual bool FinishesAtOnce() const = 0;
  // `wake` runs once when the work ends: on the worker's thread, or at once here when it has
  // ended already. It must only wake the waiting thread. An empty function withdraws it.
  virtual void WakeWhenFinished(std::function<void()> wake) = 0;
};
