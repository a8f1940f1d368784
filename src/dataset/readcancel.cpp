#include "dataset/readcancel.h"

#include "odbc/odbcconnection.h"

void ReadCancel::Offer(const std::shared_ptr<OdbcConnection>& connection, bool clean) {
  const std::lock_guard lock(mutex_);
  connection_ = clean ? connection : nullptr;
}

bool ReadCancel::Offered() const {
  const std::lock_guard lock(mutex_);
  return connection_ != nullptr && !ended_;
}

void ReadCancel::Request() {
  // Under the lock: once End has returned, nothing of the connection is stopped any more.
  const std::lock_guard lock(mutex_);
  if (connection_ == nullptr || ended_) return;
  requested_ = true;
  connection_->Running().Cancel();
}

bool ReadCancel::End() {
  const std::lock_guard lock(mutex_);
  ended_ = true;
  // Let go here, on the worker: the last hold on a connection ends it, which waits for the
  // database.
  connection_.reset();
  return requested_;
}
