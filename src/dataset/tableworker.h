#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "dataset/tablewait.h"

class ReadCancel;

// Runs work on another thread: the database part of the table's operations, one job at a
// time, on a thread of the table's own, started at the first job and ended with the table. A
// job touches only what the table handed it; the gate (TableGate) keeps the window's thread
// off everything else of the table until the job is over.
class TableWorker final : public TableWait {
 public:
  TableWorker() = default;
  ~TableWorker() override;  // waits for a job under way and ends the thread; never throws
  TableWorker(const TableWorker&) = delete;
  TableWorker& operator=(const TableWorker&) = delete;

  // Hands a job over and returns at once; the job hands its own failures back. A read may be
  // cancelled through `cancel` (see ReadCancel), which lasts until the job is over.
  void Start(TableWork what, std::function<void()> job, ReadCancel* cancel = nullptr);
  // Blocks until the job handed over last is over; raises here, on the waiting thread, what
  // escaped the job all the same.
  void WaitUntilFinished();

  [[nodiscard]] TableWork What() const override;
  [[nodiscard]] bool Finished() const override;
  [[nodiscard]] bool FinishesAtOnce() const override;
  void WakeWhenFinished(std::function<void()> wake) override;
  [[nodiscard]] bool Cancellable() const override;
  void Cancel() override;

 private:
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  std::function<void()> wake_;
  std::exception_ptr escaped_;
  ReadCancel* cancel_ = nullptr;  // the job's, until it is over
  TableWork what_ = TableWork::Opening;
  std::atomic<bool> pending_ = false;  // a job waits to be taken
  std::atomic<bool> finished_ = true;
  bool stopping_ = false;
  std::thread thread_;
};
