/*
 * Runs a catalog query bound to one table name and picks a text or a column position out of lists
 * of rows and columns.
 */
#include "dataset/sql/catalogrows.h"

#include "dataset/sql/resultcopy.h"

std::vector<StoredRow> CatalogRows(OdbcConnection& connection, const SqlDialect& dialect,
                                   const QString& sql, const QString& table) {
  return ReadWholeResult(connection, dialect, sql, {QVariant(table)}).rows;
}

QString FirstText(const std::vector<StoredRow>& rows) {
  return rows.empty() ? QString() : rows.front().values.front().toString();
}

int ColumnIndex(const std::vector<OdbcColumn>& columns, const QString& name) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // The first match wins where names differ only in case.
    if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  }
  return -1;
}
