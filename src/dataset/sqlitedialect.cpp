#include "sqlitedialect.h"

#include <algorithm>

#include "catalogrows.h"
#include "datasourcesetting.h"
#include "odbccanceltimer.h"
#include "odbcerror.h"
#include "odbcstatement.h"
#include "resultcopy.h"
#include "sqlitesnapshot.h"
#include "sqlitestorage.h"
#include "tableshape.h"

// The database file and its companions, the write-ahead log and its index in WAL mode (open
// for as long as the connection is), the rollback journal otherwise (there only while a write
// runs). Asking for the journal mode reads the file, which opens the log and its index, so
// that they are recorded as the connection holds them.
DatabaseFiles SqliteDialect::OpenFiles(OdbcConnection& connection) const {
  const bool wal = KeepsSnapshots(connection);
  OdbcStatement statement(connection);
  statement.Execute(QStringLiteral("PRAGMA database_list"));
  QString path;
  while (statement.Fetch()) {
    if (statement.Value(2, OdbcValueType::Text).toString() == QLatin1String("main")) {
      path = statement.Value(3, OdbcValueType::Text).toString();
    }
  }
  if (path.isEmpty()) return {};  // a database in memory
  const QString log = path + QStringLiteral("-wal");
  const QString index = path + QStringLiteral("-shm");
  const QString journal = path + QStringLiteral("-journal");
  if (wal) return DatabaseFiles({path, log, index}, {journal});
  return DatabaseFiles({path}, {log, index, journal});
}

// The last connection of the process to close writes its log into the database file. A file
// copied over the database file (a backup put back) keeps its inode, while its log and index
// were removed: that would write the old log into the file now there and mix the two
// databases. Where only the log and index were removed, the old log holds the only copy of
// what was written since the last checkpoint, and closing saves it into the file. Once the
// file was moved or deleted the engine itself leaves it alone at close.
bool SqliteDialect::ClosingHarms(const DatabaseFiles& files) const {
  return files.MainStillAtItsPath() && !files.StillAtTheirPaths() && files.MainChangedSinceNoted();
}

// The driver builds every result in memory unless the data source says StepAPI, with which a
// forward cursor steps through the file and the table's own copy is the only one (a static
// cursor would still be held whole, in a form that costs more than the table's copy).
bool SqliteDialect::HoldsWholeResults(const QString& dataSource) const {
  // The driver's own reading of a switch: yes, true or a non-zero number.
  const QString step = DataSourceSetting(dataSource, QStringLiteral("StepAPI")).trimmed();
  return step.isEmpty() || !QStringLiteral("YyTt123456789").contains(step.front());
}

// In WAL mode a reader keeps its snapshot while others write. In the rollback-journal modes a
// reader held open would stop every writer, the table's own included, until it ends.
bool SqliteDialect::KeepsSnapshots(OdbcConnection& connection) const {
  OdbcStatement statement(connection);
  statement.Execute(QStringLiteral("PRAGMA journal_mode"));
  return statement.Fetch() && statement.Value(1, OdbcValueType::Text)
                                      .toString()
                                      .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

std::optional<ResultCopy> SqliteDialect::ReadSnapshot(const QString& connectionString,
                                                      const TableShape& shape,
                                                      const std::vector<OdbcColumn>& columns,
                                                      int timeoutSeconds) const {
  if (shape.rowId.isEmpty()) return std::nullopt;
  auto snapshot = std::make_shared<SqliteSnapshot>(connectionString, *this, shape, columns);
  std::vector<StoredRow> rows = snapshot->ReadRows(timeoutSeconds);
  return ResultCopy{columns, std::move(rows), std::move(snapshot)};
}

QVariant SqliteDialect::ReadValue(OdbcStatement& statement, SQLUSMALLINT number,
                                  const OdbcColumn& column) const {
  const OdbcValueType declared = column.ValueType();
  if (declared == OdbcValueType::Binary) return statement.Value(number, declared);
  return SqliteValueFromText(statement.Value(number, OdbcValueType::Text), declared);
}

std::pair<QString, QVariant> SqliteDialect::Equality(const TableShape& shape,
                                                     const std::vector<OdbcColumn>& columns,
                                                     std::size_t column,
                                                     const QVariant& value) const {
  SqliteEquality equality =
      SqliteEqualityOf(Quote(columns[column].name), shape.declaredType[column], value);
  return {equality.term, equality.parameter};
}

QString SqliteDialect::OneRowOnly(const TableShape& shape, const QString& quotedTable,
                                  const QString& where) const {
  // Without a row id there is no telling the rows apart.
  if (shape.rowId.isEmpty()) return where;
  return QStringLiteral("%1 = (SELECT %1 FROM %2 WHERE %3 LIMIT 1)")
      .arg(shape.rowId, quotedTable, where);
}

QString SqliteDialect::InsertedRow(const TableShape& shape, const std::vector<OdbcColumn>&,
                                   const std::vector<bool>&) const {
  if (shape.rowId.isEmpty()) return {};
  return shape.rowId + QStringLiteral(" = last_insert_rowid()");
}

std::unique_ptr<OdbcCancelTimer> SqliteDialect::LimitTime(OdbcConnection&, OdbcStatement& statement,
                                                          int seconds) const {
  (void)statement.SetQueryTimeout(seconds);
  return std::make_unique<OdbcCancelTimer>(statement, seconds);
}

void SqliteDialect::ProbeTable(OdbcConnection& connection, const std::vector<OdbcColumn>& columns,
                               TableShape& shape) const {
  const QString type = FirstText(CatalogRows(
      connection, *this,
      QStringLiteral("SELECT type FROM sqlite_master WHERE type IN ('table', 'view') AND "
                     "name = ? COLLATE NOCASE"),
      shape.table));
  // A view takes no writes without triggers of its own, which this table does not drive.
  shape.modifiable = type == QLatin1String("table");
  // table_xinfo marks generated columns hidden 2 (virtual) or 3 (stored).
  std::vector<QString> tableColumns;
  for (const StoredRow& row : CatalogRows(
           connection, *this,
           QStringLiteral("SELECT name, hidden, type FROM pragma_table_xinfo(?)"), shape.table)) {
    tableColumns.push_back(row.values[0].toString());
    const int index = ColumnIndex(columns, row.values[0].toString());
    if (index < 0) continue;
    const qint64 hidden = row.values[1].toLongLong();
    if (hidden == 2 || hidden == 3) shape.computed[std::size_t(index)] = true;
    shape.declaredType[std::size_t(index)] = row.values[2].toString();
  }
  if (shape.modifiable) shape.rowId = RowId(connection, shape.table, tableColumns);
}

// The first of SQLite's names for the row id that no column of the table shadows (hidden and
// generated ones included), and only when the table has row ids at all (not WITHOUT ROWID).
QString SqliteDialect::RowId(OdbcConnection& connection, const QString& table,
                             const std::vector<QString>& tableColumns) const {
  for (const char* alias : {"rowid", "_rowid_", "oid"}) {
    const QString name = QString::fromLatin1(alias);
    const bool shadowed = std::any_of(
        tableColumns.begin(), tableColumns.end(),
        [&](const QString& column) { return column.compare(name, Qt::CaseInsensitive) == 0; });
    if (shadowed) continue;
    try {
      (void)ReadWholeResult(connection, *this,
                            QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(name, Quote(table)));
      return name;
    } catch (const EOdbcError&) {
      return {};  // a table without row ids
    }
  }
  return {};
}
