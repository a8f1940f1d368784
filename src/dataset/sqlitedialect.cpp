#include "sqlitedialect.h"

#include "catalogrows.h"
#include "odbccanceltimer.h"
#include "odbcstatement.h"
#include "tableshape.h"

QString SqliteDialect::SameValue(const TableShape&, const std::vector<OdbcColumn>& columns,
                                 std::size_t column) const {
  return Quote(columns[column].name) + QStringLiteral(" IS ?");
}

QString SqliteDialect::OneRowOnly(const TableShape&, const QString& quotedTable,
                                  const QString& where) const {
  return QStringLiteral("rowid = (SELECT rowid FROM %1 WHERE %2 LIMIT 1)").arg(quotedTable, where);
}

QString SqliteDialect::InsertedRow(const TableShape&, const std::vector<OdbcColumn>&,
                                   const std::vector<bool>&) const {
  return QStringLiteral("rowid = last_insert_rowid()");
}

std::unique_ptr<OdbcCancelTimer> SqliteDialect::LimitTime(OdbcConnection&, OdbcStatement& statement,
                                                          int seconds) const {
  (void)statement.SetQueryTimeout(seconds);
  return std::make_unique<OdbcCancelTimer>(statement, seconds);
}

void SqliteDialect::ProbeTable(OdbcConnection& connection, const std::vector<OdbcColumn>& columns,
                               TableShape& shape) const {
  const QString type = FirstText(CatalogRows(
      connection,
      QStringLiteral("SELECT type FROM sqlite_master WHERE type IN ('table', 'view') AND "
                     "name = ? COLLATE NOCASE"),
      shape.table));
  // A view takes no writes without triggers of its own, which this table does not drive.
  shape.modifiable = type == QLatin1String("table");
  // table_xinfo marks generated columns hidden 2 (virtual) or 3 (stored).
  for (const StoredRow& row :
       CatalogRows(connection, QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?)"),
                   shape.table)) {
    const int index = ColumnIndex(columns, row.values[0].toString());
    const qint64 hidden = row.values[1].toLongLong();
    if (index >= 0 && (hidden == 2 || hidden == 3)) shape.computed[std::size_t(index)] = true;
  }
}
