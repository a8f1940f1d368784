#pragma once

#include <QString>

#include <vector>

#include "odbchandle.h"

// One connection to a data source, with its own environment. Connects without any prompt:
// a data source that needs a login must carry it in its own settings.
class OdbcConnection {
 public:
  explicit OdbcConnection(const QString& connectionString);
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  [[nodiscard]] SQLHDBC Handle() const noexcept { return connection_.Get(); }
  [[nodiscard]] const QString& DbmsName() const noexcept { return dbmsName_; }

  // False when the driver finds the connection dead (it asks the server), or when turning
  // autocommit on or off failed, which leaves its transaction mode unknown; drivers that cannot
  // tell count as alive, and the next statement reports the loss.
  [[nodiscard]] bool Alive() const;

  // On (the default): every statement commits on its own. Off: statements join one
  // transaction, which Commit or Rollback ends; OdbcTransaction does that with its clean-up.
  void SetAutoCommit(bool on);
  void Commit();
  void Rollback();

 private:
  void EndTransaction(SQLSMALLINT completion);

  OdbcHandle environment_;
  OdbcHandle connection_;
  QString dbmsName_;
  bool transactionModeUnknown_ = false;
};
