/*
 * Works out whether the rows of a query's result can be written back to a table, and by which
 * columns a row is found again. ProbeTable takes the table's name from the SQL text, lets the
 * probe of the connected engine fill in what its catalog tells, then asks the driver for key
 * columns. What is learnt about columns is stored by their index in the result, so catalog names
 * are matched to result columns by name, ignoring case.
 */
#include "tableshape.h"

#include <QRegularExpression>

#include <algorithm>

#include "odbcconnection.h"
#include "odbcerror.h"
#include "odbcstatement.h"
#include "resultcopy.h"

namespace {

// Only the plain form names one table whose rows the result shows one to one.
QString TableOfQuery(const QString& sql) {
  // With "SELECT * FROM Pics;" the captured name is Pics; a WHERE clause, a join, a column list, a
  // quoted name or a schema prefix such as a.Pics does not match and gives an empty name. The
  // capture can hold no quote or space, which SqliteRowId relies on when it puts the name into SQL
  // text.
  static const QRegularExpression plainSelect(
      QStringLiteral(R"(^\s*select\s+\*\s+from\s+([A-Za-z_][A-Za-z0-9_$]*)\s*;?\s*$)"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = plainSelect.match(sql);
  return match.hasMatch() ? match.captured(1) : QString();
}

// Gives the first match, or -1; NamesRepeat depends on its being the first.
int ColumnIndex(const std::vector<OdbcColumn>& columns, const QString& name) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  }
  return -1;
}

// The named columns as result column indices; empty unless every one is in the result.
std::vector<int> ResultColumns(const std::vector<OdbcColumn>& columns,
                               const std::vector<QString>& names) {
  std::vector<int> indices;
  for (const QString& name : names) {
    const int index = ColumnIndex(columns, name);
    // Part of a composite key could match several rows, so one absent column discards the whole
    // key.
    if (index < 0) return {};
    indices.push_back(index);
  }
  return indices;
}

// The table's name is bound as the one parameter, so the SQL given must hold exactly one marker.
std::vector<StoredRow> Rows(OdbcConnection& connection, const QString& sql, const QString& table) {
  return ReadWholeResult(connection, sql, 0, {QVariant(table)}).rows;
}

// No rows and a NULL both give empty text, which the probes treat as a table not found.
QString FirstText(const std::vector<StoredRow>& rows) {
  return rows.empty() ? QString() : rows.front().values.front().toString();
}

// For the columns id, name, ID the lookup of the third finds index 0 instead of 2, so the names
// repeat.
bool NamesRepeat(const std::vector<OdbcColumn>& columns) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (ColumnIndex(columns, columns[i].name) != int(i)) return true;
  }
  return false;
}

// The first of SQLite's names for the row id that no column of the table shadows (hidden and
// generated ones included), and only when the table has row ids at all (not WITHOUT ROWID).
QString SqliteRowId(OdbcConnection& connection, const QString& table,
                    const std::vector<QString>& tableColumns) {
  for (const char* alias : {"rowid", "_rowid_", "oid"}) {
    const QString name = QString::fromLatin1(alias);
    const bool shadowed = std::any_of(
        tableColumns.begin(), tableColumns.end(),
        [&](const QString& column) { return column.compare(name, Qt::CaseInsensitive) == 0; });
    if (shadowed) continue;
    // LIMIT 0 makes SQLite resolve the name without reading rows. The row id's name stays
    // unquoted, because SQLite may take an unknown name in double quotes for a string and report
    // no error.
    try {
      // The table's name is a plain identifier (see TableOfQuery).
      (void)ReadWholeResult(connection,
                            QStringLiteral("SELECT %1 FROM \"%2\" LIMIT 0").arg(name, table), 0);
      return name;
    } catch (const EOdbcError&) {
      return {};  // a table without row ids
    }
  }
  // All three names belong to real columns, so the row id cannot be reached.
  return {};
}

void ProbeSqlite(OdbcConnection& connection, const std::vector<OdbcColumn>& columns,
                 TableShape& shape) {
  const QString type = FirstText(
      Rows(connection,
           QStringLiteral("SELECT type FROM sqlite_master WHERE type IN ('table', 'view') AND "
                          "name = ? COLLATE NOCASE"),
           shape.table));
  // A view takes no writes without triggers of its own, which this table does not drive.
  shape.modifiable = type == QLatin1String("table");
  // table_xinfo marks generated columns hidden 2 (virtual) or 3 (stored).
  std::vector<QString> tableColumns;
  // Each name is collected before columns outside the result are skipped: a hidden column that
  // SELECT * leaves out still shadows a row id name.
  for (const StoredRow& row :
       Rows(connection, QStringLiteral("SELECT name, hidden, type FROM pragma_table_xinfo(?)"),
            shape.table)) {
    tableColumns.push_back(row.values[0].toString());
    const int index = ColumnIndex(columns, row.values[0].toString());
    if (index < 0) continue;
    const qint64 hidden = row.values[1].toLongLong();
    if (hidden == 2 || hidden == 3) shape.computed[std::size_t(index)] = true;
    shape.declaredType[std::size_t(index)] = row.values[2].toString();
  }
  // Runs last because it needs the complete list of column names.
  if (shape.modifiable) shape.rowId = SqliteRowId(connection, shape.table, tableColumns);
}

void ProbeMySql(OdbcConnection& connection, const std::vector<OdbcColumn>& columns,
                TableShape& shape) {
  const QString type =
      FirstText(Rows(connection,
                     QStringLiteral("SELECT TABLE_TYPE FROM information_schema.TABLES "
                                    "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                     shape.table));
  // A view is writable only if the server says so; other table types are taken as writable, and a
  // name not found in the current database is not.
  if (type == QLatin1String("VIEW")) {
    shape.modifiable =
        FirstText(Rows(connection,
                       QStringLiteral("SELECT IS_UPDATABLE FROM information_schema.VIEWS "
                                      "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                       shape.table)) == QLatin1String("YES");
  } else {
    shape.modifiable = !type.isEmpty();
  }
  for (const StoredRow& row :
       Rows(connection,
            QStringLiteral("SELECT COLUMN_NAME, IS_GENERATED, EXTRA, CHARACTER_SET_NAME FROM "
                           "information_schema.COLUMNS "
                           "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
            shape.table)) {
    const int index = ColumnIndex(columns, row.values[0].toString());
    if (index < 0) continue;
    if (row.values[1].toString() == QLatin1String("ALWAYS")) {
      shape.computed[std::size_t(index)] = true;
    }
    if (row.values[2].toString().contains(QLatin1String("auto_increment"), Qt::CaseInsensitive)) {
      shape.autoIncrement = index;
    }
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+$"));
    const QString charset = row.values[3].toString();
    // The character set is NULL for columns without text, which becomes an empty string, fails the
    // pattern and leaves the entry empty.
    if (name.match(charset).hasMatch()) shape.charset[std::size_t(index)] = charset;
  }
}

}  // namespace

TableShape ProbeTable(OdbcConnection& connection, const QString& sql,
                      const std::vector<OdbcColumn>& columns) {
  TableShape shape;
  shape.computed.assign(columns.size(), false);
  shape.charset.assign(columns.size(), QString());
  shape.declaredType.assign(columns.size(), QString());
  shape.table = TableOfQuery(sql);
  // The per-column lists are already sized here, so a caller can index them even after this early
  // return. Repeated names end the probe because a catalog name could then mean more than one
  // result column.
  if (shape.table.isEmpty() || NamesRepeat(columns)) return shape;
  switch (connection.Dialect()) {
    case SqlDialect::SQLite:
      ProbeSqlite(connection, columns, shape);
      break;
    case SqlDialect::MySql:
      ProbeMySql(connection, columns, shape);
      break;
    case SqlDialect::Standard:
      // No engine catalog is queried here, so the table counts as writable and the per-column
      // lists keep their initial values.
      shape.modifiable = true;
      break;
  }
  if (!shape.modifiable) return shape;
  OdbcStatement catalog(connection);
  shape.key = ResultColumns(columns, catalog.PrimaryKeys(shape.table));
  // Reached when the table has no primary key or the result lacks part of it; the key may still be
  // empty afterwards.
  if (shape.key.empty()) shape.key = ResultColumns(columns, catalog.BestRowIdentifier(shape.table));
  return shape;
}
