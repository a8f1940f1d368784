#include "dataset/readcancel.h"

#include "odbc/odbcconnection.h"

ReadCancel::~ReadCancel() {
  if (canceller_.joinable()) canceller_.join();
}

void ReadCancel::Offer(const std::shared_ptr<OdbcConnection>& connection, bool clean) {
  const std::lock_guard lock(mutex_);
  connection_ = clean ? connection : nullptr;
}

bool ReadCancel::Offered() const {
  const std::lock_guard lock(mutex_);
  return connection_ != nullptr && !ended_;
}

void ReadCancel::Request() {
  const std::lock_guard lock(mutex_);
  if (connection_ == nullptr || ended_ || cancelling_) return;
  requested_ = true;
  cancelling_ = true;
  // The one before has come back (it said so under the lock): this ends at once.
  if (canceller_.joinable()) canceller_.join();
  canceller_ = std::thread([this, connection = connection_] {
    connection->Running().Cancel();
    const std::lock_guard done(mutex_);
    cancelling_ = false;
  });
}

bool ReadCancel::End() {
  std::thread canceller;
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    canceller = std::move(canceller_);
  }
  if (canceller.joinable()) canceller.join();
  const std::lock_guard lock(mutex_);
  // Let go here, on the worker: the last hold on a connection ends it, which waits for the
  // database.
  connection_.reset();
  return requested_;
}
