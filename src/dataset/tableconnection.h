#pragma once

#include <QString>

#include <memory>

#include "odbcconnection.h"
#include "odbcerror.h"

// The picture table's connection to its data source, opened anew when it was lost. MySQL-
// protocol servers count only the rows whose values changed unless the client asks for the
// rows the statement found; the table's conflict check needs the found rows, so on such a
// server the connection is made with that option added to the data source's own options, and
// with the driver's own reconnect taken out: that one sends a statement again on a new
// connection after the first one died, which may store a change twice.
class TableConnection {
 public:
  explicit TableConnection(const QString& connectionString);  // connects at once
  ~TableConnection();
  TableConnection(const TableConnection&) = delete;
  TableConnection& operator=(const TableConnection&) = delete;

  // The connection for a step that sends nothing that could change the database.
  [[nodiscard]] OdbcConnection& Connection();

  // Runs a read. When the connection turns out lost, the read runs once more on a new one:
  // reading twice does no harm.
  template <class Read>
  auto ForRead(Read&& read) {
    try {
      return read(Connection());
    } catch (const EOdbcError& error) {
      if (!error.ConnectionLost()) throw;
      connection_.reset();
    }
    return read(Connection());
  }

  // Runs a write, first opening a new connection when the current one is lost or no longer
  // answers: until the write starts, nothing is lost by that. When the connection dies during
  // the write, the statement may have reached the database and been stored, so it is never
  // sent again here; the caller hears that the outcome is unknown, with the driver's text,
  // and the next step connects anew.
  template <class Write>
  auto ForWrite(Write&& write) {
    if (connection_ && !connection_->Alive()) connection_.reset();
    OdbcConnection& connection = Connection();
    try {
      return write(connection);
    } catch (const EOdbcError& error) {
      if (!error.ConnectionLost()) throw;
      connection_.reset();
      throw WriteOutcomeUnknown(error);
    }
  }

 private:
  [[nodiscard]] static EOdbcError WriteOutcomeUnknown(const EOdbcError& error);
  void Connect();

  QString connectionString_;
  std::unique_ptr<OdbcConnection> connection_;
};
