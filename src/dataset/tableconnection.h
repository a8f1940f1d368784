#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "lostwrite.h"
#include "odbcconnection.h"
#include "odbcerror.h"
#include "sqldialect.h"

// The picture table's connection to its data source, opened anew when it was lost, with the
// dialect of the engine behind it. Where the engine's dialect needs settings that the data
// source lacks, they are added to the connection string.
class TableConnection {
 public:
  explicit TableConnection(const QString& connectionString);  // connects at once
  ~TableConnection();
  TableConnection(const TableConnection&) = delete;
  TableConnection& operator=(const TableConnection&) = delete;

  // Whether the driver holds a static cursor's whole result on the client in any case, so
  // that copying its long values would hold them twice (see ReadTableResult).
  [[nodiscard]] bool DriverHoldsWholeResults() const { return driverHoldsWholeResults_; }

  // What connects to the data source, with the dialect's settings added.
  [[nodiscard]] const QString& ConnectionString() const noexcept { return connectionString_; }

  // The connection for a step that sends nothing that could change the database.
  [[nodiscard]] OdbcConnection& Connection();
  // The same, shared with what must keep it open (a result read over it).
  [[nodiscard]] const std::shared_ptr<OdbcConnection>& Shared();
  [[nodiscard]] const SqlDialect& Dialect() const noexcept { return *dialect_; }

  // Runs a read, given the shared connection. When the connection turns out lost, the read
  // runs once more on a new one: reading twice does no harm.
  template <class Read>
  auto ForRead(Read&& read) {
    try {
      return read(Shared());
    } catch (const EOdbcError& error) {
      if (!dialect_->ConnectionLost(error)) throw;
      connection_.reset();
    }
    return read(Shared());
  }

  // Runs a row write (on a new connection when the last one was lost: nothing was sent on it
  // yet). When the connection dies during the write, the statement may have reached the
  // database and been stored, so the row itself is read on a new connection (check): a write
  // it shows is reported as done; one it shows not done is sent once more where its own
  // conditions keep it from applying twice (sendAgain: updates and deletions, which find the
  // row by every value as read), else the caller hears that nothing was stored; when the row
  // tells neither or cannot be read, the caller hears that the outcome is unknown. Either way
  // with the driver's text.
  template <class Write, class Check>
  StoredRow ForWrite(Write&& write, Check&& check, bool sendAgain) {
    for (bool first = true;; first = false) {
      OdbcConnection& connection = Connection();
      std::optional<EOdbcError> lost;
      try {
        return write(connection);
      } catch (const EOdbcError& error) {
        // psqlODBC words a link that died under a statement as a failure of that statement,
        // and knows the connection dead afterwards.
        if (!dialect_->ConnectionLost(error) && connection.Alive()) throw;
        connection_.reset();
        lost = error;
      }
      LostWrite read;
      try {
        read = check(Connection());
      } catch (const Exception&) {
        connection_.reset();
      }
      if (read.outcome == LostWrite::Outcome::Stored) return std::move(read.row);
      const bool notStored = read.outcome == LostWrite::Outcome::NotStored;
      if (notStored && sendAgain && first) continue;
      throw notStored ? WriteNotStored(*lost) : WriteOutcomeUnknown(*lost);
    }
  }

 private:
  [[nodiscard]] static EOdbcError WriteOutcomeUnknown(const EOdbcError& error);
  [[nodiscard]] static EOdbcError WriteNotStored(const EOdbcError& error);
  void Connect();

  QString connectionString_;
  std::shared_ptr<OdbcConnection> connection_;
  std::unique_ptr<const SqlDialect> dialect_;
  bool driverHoldsWholeResults_ = false;
};
