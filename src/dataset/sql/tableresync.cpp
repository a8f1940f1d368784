#include "dataset/sql/tableresync.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

#include "dataset/sql/sqldialect.h"
#include "dataset/sql/tableshape.h"

namespace {

// The table's query as a derived table: a semicolon that ends it would end the statement.
QString DerivedTable(const QString& sql) {
  QString query = sql.trimmed();
  while (query.endsWith(QLatin1Char(';'))) query = query.chopped(1).trimmed();
  return QStringLiteral("(%1) AS q").arg(query);
}

// A row's key as one text that tells keys apart (each value with its type and length); empty
// when a key value is not known or NULL, which finds no row by key.
QString KeyText(const StoredRow& row, const std::vector<int>& key) {
  QString text;
  for (int column : key) {
    const QVariant& value = row.values[std::size_t(column)];
    if (!row.known[std::size_t(column)] || value.isNull()) return {};
    const QString shown = value.metaType().id() == QMetaType::QByteArray
                              ? QString::fromLatin1(value.toByteArray().toHex())
                              : value.toString();
    text += QString::number(value.metaType().id()) + QLatin1Char(':') +
            QString::number(shown.size()) + QLatin1Char(':') + shown;
  }
  return text;
}

bool HasLongBinary(const std::vector<OdbcColumn>& columns) {
  return std::any_of(columns.begin(), columns.end(),
                     [](const OdbcColumn& column) { return column.IsLongBinary(); });
}

}  // namespace

std::optional<ResultCopy> ResyncTable(OdbcConnection& connection, const SqlDialect& dialect,
                                      const QString& sql, const TableShape& shape,
                                      const std::vector<OdbcColumn>& heldColumns,
                                      const std::vector<StoredRow>& held,
                                      const EngineDigest& digest, std::size_t rowsPerRead) {
  if (shape.key.empty() || !HasLongBinary(heldColumns)) return std::nullopt;
  const QString from = DerivedTable(sql);
  // The digests' statement names the columns of the open: one added, dropped or retyped since
  // would go unseen there.
  ResultCopy layout = ReadWholeResult(connection, dialect,
                                      QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(from));
  if (!SameLayout(layout.columns, heldColumns)) return layout;

  QStringList select;
  for (const OdbcColumn& column : heldColumns) {
    const QString name = dialect.Quote(column.name);
    const QString term = QStringLiteral("q.") + name;
    select.push_back(column.IsLongBinary() ? digest.expression(term) + QStringLiteral(" AS ") + name
                                           : term);
  }
  ResultCopy result = ReadWholeResult(
      connection, dialect,
      QStringLiteral("SELECT %1 FROM %2").arg(select.join(QStringLiteral(", ")), from));

  QHash<QString, std::size_t> heldByKey;
  for (std::size_t i = 0; i < held.size(); ++i) {
    // A row whose pictures stay elsewhere holds none to share.
    if (held[i].keptRow != 0) continue;
    const QString key = KeyText(held[i], shape.key);
    if (!key.isEmpty()) heldByKey.insert(key, i);
  }
  QHash<QString, std::size_t> placeOf;
  std::vector<std::size_t> toRead;
  for (std::size_t place = 0; place < result.rows.size(); ++place) {
    StoredRow& row = result.rows[place];
    const QString key = KeyText(row, shape.key);
    if (key.isEmpty() || placeOf.contains(key)) return std::nullopt;
    placeOf.insert(key, place);
    const auto heldAt = heldByKey.constFind(key);
    const StoredRow* was = heldAt == heldByKey.cend() ? nullptr : &held[*heldAt];
    bool whole = false;
    for (std::size_t i = 0; i < heldColumns.size(); ++i) {
      if (!heldColumns[i].IsLongBinary()) continue;
      QVariant& value = row.values[i];
      if (value.isNull()) {
        value = NullValue(heldColumns[i]);
      } else if (was != nullptr && was->known[i] && !was->values[i].isNull() &&
                 digest.of(was->values[i]).toString() == value.toString()) {
        value = was->values[i];
      } else {
        whole = true;
      }
    }
    if (whole) toRead.push_back(place);
  }

  QStringList keyNames;
  QStringList markers;
  for (int column : shape.key) {
    keyNames.push_back(dialect.Quote(heldColumns[std::size_t(column)].name));
    markers.push_back(QStringLiteral("?"));
  }
  const QString keyTuple =
      QLatin1Char('(') + keyNames.join(QStringLiteral(", ")) + QLatin1Char(')');
  const QString markerTuple =
      QLatin1Char('(') + markers.join(QStringLiteral(", ")) + QLatin1Char(')');
  std::vector<bool> missing(result.rows.size(), false);
  for (std::size_t place : toRead) missing[place] = true;
  for (std::size_t first = 0; first < toRead.size(); first += rowsPerRead) {
    const std::size_t last = std::min(toRead.size(), first + rowsPerRead);
    QStringList tuples;
    std::vector<QVariant> parameters;
    for (std::size_t i = first; i < last; ++i) {
      tuples.push_back(markerTuple);
      for (int column : shape.key) {
        parameters.push_back(result.rows[toRead[i]].values[std::size_t(column)]);
      }
    }
    ResultCopy whole = ReadWholeResult(connection, dialect,
                                       QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3)")
                                           .arg(from, keyTuple, tuples.join(QStringLiteral(", "))),
                                       parameters);
    if (!SameLayout(whole.columns, heldColumns)) {
      whole.rows.clear();
      return whole;
    }
    for (StoredRow& row : whole.rows) {
      const auto at = placeOf.constFind(KeyText(row, shape.key));
      if (at == placeOf.cend()) continue;
      result.rows[*at] = std::move(row);
      missing[*at] = false;
    }
  }

  // Rows deleted between the digests' statement and their whole read.
  std::vector<StoredRow> rows;
  rows.reserve(result.rows.size());
  for (std::size_t place = 0; place < result.rows.size(); ++place) {
    if (!missing[place]) rows.push_back(std::move(result.rows[place]));
  }
  result.rows = std::move(rows);
  result.columns = std::move(layout.columns);
  return result;
}
