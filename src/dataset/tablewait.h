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

  // Whether the user may end the work before it is done: a read of the whole table on an
  // engine that ends it cleanly, once the read knows its engine (it may turn true while the work
  // goes on). Safe from any thread.
  [[nodiscard]] virtual bool Cancellable() const = 0;
  // Asks the work to end; the table then stays as it was before the operation (closed, or the
  // copy as read before), and the operation raises nothing. A request that comes between two
  // statements of the work ends none: ask again until Finished.
  virtual void Cancel() = 0;
};
