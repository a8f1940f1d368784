#include "dataset/sql/writeunit.h"

#include "dataset/sql/sqldialect.h"
#include "odbc/odbcconnection.h"
#include "odbc/odbcstatement.h"

WriteUnit::WriteUnit(OdbcConnection& connection, const SqlDialect& dialect)
    : connection_(connection) {
  const QString begin = dialect.BeginWrite();
  if (begin.isEmpty()) return;
  OdbcStatement(connection_).ExecuteThrough(begin);
  open_ = true;
}

WriteUnit::~WriteUnit() {
  if (!open_) return;
  try {
    OdbcStatement(connection_).ExecuteThrough(QStringLiteral("ROLLBACK"));
  } catch (...) {
    // The engine ended the transaction itself, or the connection is gone; the failure that
    // ended the work is the one to report.
  }
}

bool WriteUnit::Open() const { return open_; }

void WriteUnit::Commit() {
  if (!open_) return;
  OdbcStatement(connection_).ExecuteThrough(QStringLiteral("COMMIT"));
  open_ = false;
}
