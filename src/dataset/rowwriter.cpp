#include "rowwriter.h"

#include <QStringList>

#include <algorithm>

#include "databaseerror.h"
#include "datasetmessages.h"
#include "odbcconnection.h"
#include "odbcstatement.h"
#include "resultcopy.h"

namespace {

// Floating-point values do not survive a round trip as text exactly enough to be compared.
bool Comparable(const OdbcColumn& column) { return column.ValueType() != OdbcValueType::Real; }

}  // namespace

RowWriter::RowWriter(OdbcConnection& connection, const TableShape& shape,
                     const std::vector<OdbcColumn>& columns)
    : connection_(connection), shape_(shape), columns_(columns) {}

StoredRow RowWriter::Update(const StoredRow& original, const StoredRow& edited,
                            const std::vector<bool>& changed) {
  const std::vector<int> written = Written(changed);
  if (written.empty()) return original;
  QStringList assignments;
  std::vector<QVariant> parameters;
  StoredRow merged = original;
  for (int column : written) {
    assignments.push_back(Quote(columns_[std::size_t(column)].name) + QStringLiteral(" = ?"));
    parameters.push_back(edited.values[std::size_t(column)]);
    merged.values[std::size_t(column)] = edited.values[std::size_t(column)];
    merged.known[std::size_t(column)] = true;
  }
  const Condition condition = Identify(original, written);
  parameters.insert(parameters.end(), condition.parameters.begin(), condition.parameters.end());
  ExecuteOne(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                 .arg(Table(), assignments.join(QStringLiteral(", ")), condition.where),
             parameters);
  // What the database computes from the new values is unknown until read back.
  std::vector<bool> known = merged.known;
  for (std::size_t i = 0; i < known.size(); ++i) known[i] = known[i] && !shape_.computed[i];
  std::vector<QVariant> keyParameters;
  const QString where = KeyCondition(merged, keyParameters);
  return ReadBack(merged, where, keyParameters, known);
}

StoredRow RowWriter::Insert(const StoredRow& edited, const std::vector<bool>& changed) {
  const std::vector<int> written = Written(changed);
  QString sql;
  std::vector<QVariant> parameters;
  if (written.empty()) {
    sql = connection_.Dialect() == SqlDialect::MySql
              ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(Table())
              : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Table());
  } else {
    QStringList names;
    QStringList markers;
    for (int column : written) {
      names.push_back(Quote(columns_[std::size_t(column)].name));
      markers.push_back(QStringLiteral("?"));
      parameters.push_back(edited.values[std::size_t(column)]);
    }
    sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(Table(), names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
  }
  ExecuteOne(sql, parameters);
  std::vector<bool> known(columns_.size(), false);
  for (int column : written) known[std::size_t(column)] = true;
  QString where;
  std::vector<QVariant> keyParameters;
  if (connection_.Dialect() == SqlDialect::SQLite) {
    where = QStringLiteral("rowid = last_insert_rowid()");
  } else if (connection_.Dialect() == SqlDialect::MySql && shape_.autoIncrement >= 0 &&
             !known[std::size_t(shape_.autoIncrement)]) {
    where = Quote(columns_[std::size_t(shape_.autoIncrement)].name) +
            QStringLiteral(" = LAST_INSERT_ID()");
  } else {
    StoredRow inserted = edited;
    inserted.known = known;
    where = KeyCondition(inserted, keyParameters);
  }
  return ReadBack(edited, where, keyParameters, known);
}

void RowWriter::Delete(const StoredRow& original) {
  const Condition condition = Identify(original, {});
  ExecuteOne(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Table(), condition.where),
             condition.parameters);
}

QString RowWriter::Quote(const QString& identifier) const {
  const QChar mark =
      connection_.Dialect() == SqlDialect::MySql ? QLatin1Char('`') : QLatin1Char('"');
  QString escaped = identifier;
  escaped.replace(mark, QString(2, mark));
  return mark + escaped + mark;
}

QString RowWriter::Table() const { return Quote(shape_.table); }

std::vector<int> RowWriter::Written(const std::vector<bool>& changed) const {
  std::vector<int> written;
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (changed[i] && !shape_.computed[i]) written.push_back(int(i));
  }
  return written;
}

bool RowWriter::KeyUsable(const StoredRow& row) const {
  return !shape_.key.empty() && std::all_of(shape_.key.begin(), shape_.key.end(), [&](int column) {
    return row.known[std::size_t(column)] && !row.values[std::size_t(column)].isNull();
  });
}

RowWriter::Condition RowWriter::Identify(const StoredRow& original,
                                         const std::vector<int>& written) const {
  const SqlDialect dialect = connection_.Dialect();
  const QString equal = dialect == SqlDialect::MySql    ? QStringLiteral(" <=> ?")
                        : dialect == SqlDialect::SQLite ? QStringLiteral(" IS ?")
                                                        : QStringLiteral(" IS NOT DISTINCT FROM ?");
  const bool byKey = KeyUsable(original);
  std::vector<int> compared = byKey ? shape_.key : std::vector<int>{};
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const bool wanted =
        !byKey || std::find(written.begin(), written.end(), int(i)) != written.end();
    const bool isKey = std::find(compared.begin(), compared.end(), int(i)) != compared.end();
    if (wanted && !isKey && original.known[i] && Comparable(columns_[i]))
      compared.push_back(int(i));
  }
  if (compared.empty()) throw EDatabaseError(DataSetMessages::kRowNotIdentifiable);
  Condition condition;
  QStringList terms;
  for (int column : compared) {
    const QString& charset = shape_.charset[std::size_t(column)];
    const QString name = Quote(columns_[std::size_t(column)].name);
    // MariaDB's usual collations take "abc" for "ABC " and would hide such a change.
    terms.push_back(
        charset.isEmpty()
            ? name + equal
            : QStringLiteral("BINARY %1 <=> BINARY CONVERT(? USING %2)").arg(name, charset));
    condition.parameters.push_back(original.values[std::size_t(column)]);
  }
  condition.where = terms.join(QStringLiteral(" AND "));
  if (byKey) return condition;
  // Rows that cannot be told apart: touch only one of them.
  if (dialect == SqlDialect::MySql) {
    condition.where += QStringLiteral(" LIMIT 1");
  } else if (dialect == SqlDialect::SQLite) {
    condition.where = QStringLiteral("rowid = (SELECT rowid FROM %1 WHERE %2 LIMIT 1)")
                          .arg(Table(), condition.where);
  }
  return condition;
}

QString RowWriter::KeyCondition(const StoredRow& row, std::vector<QVariant>& parameters) const {
  if (!KeyUsable(row)) return {};
  QStringList terms;
  for (int column : shape_.key) {
    terms.push_back(Quote(columns_[std::size_t(column)].name) + QStringLiteral(" = ?"));
    parameters.push_back(row.values[std::size_t(column)]);
  }
  return terms.join(QStringLiteral(" AND "));
}

StoredRow RowWriter::ReadBack(const StoredRow& written, const QString& where,
                              const std::vector<QVariant>& parameters,
                              const std::vector<bool>& known) {
  if (!where.isEmpty()) {
    // The row is written already: failing to read it back must not report the write as
    // failed, or posting again would write it twice.
    try {
      ResultCopy stored = ReadWholeResult(
          connection_, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(Table(), where), 0,
          parameters);
      if (stored.rows.size() == 1 && SameLayout(stored.columns, columns_)) {
        return std::move(stored.rows.front());
      }
    } catch (const Exception&) {
    }
  }
  // Not to be read back: what we wrote is all we know of the row.
  StoredRow row = written;
  row.known = known;
  return row;
}

void RowWriter::ExecuteOne(const QString& sql, const std::vector<QVariant>& parameters) {
  connection_.SetAutoCommit(false);
  try {
    OdbcStatement statement(connection_);
    statement.Execute(sql, parameters);
    const qint64 count = statement.RowCount();
    if (count != 1) {
      throw EDatabaseError(count == 0 ? DataSetMessages::kRowChanged
                                      : DataSetMessages::kRowNotIdentifiable);
    }
    connection_.Commit();
  } catch (...) {
    try {
      connection_.Rollback();
      connection_.SetAutoCommit(true);
    } catch (const Exception&) {
      // The connection is gone; the original failure is the one to report.
    }
    throw;
  }
  connection_.SetAutoCommit(true);
}
