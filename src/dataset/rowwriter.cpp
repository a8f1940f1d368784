#include "rowwriter.h"

#include <QStringList>

#include <algorithm>
#include <numeric>
#include <utility>

#include "databaseerror.h"
#include "datasetmessages.h"
#include "odbcconnection.h"
#include "odbcstatement.h"
#include "odbctransaction.h"
#include "resultcopy.h"
#include "sqldialect.h"

namespace {

// Floating-point values do not survive a round trip as text exactly enough to be compared.
// The value's own type decides: SQLite may hold text in a real column.
bool Comparable(const QVariant& value) { return value.metaType().id() != QMetaType::Double; }

std::vector<int> Every(std::size_t count) {
  std::vector<int> columns(count);
  std::iota(columns.begin(), columns.end(), 0);
  return columns;
}

}  // namespace

RowWriter::RowWriter(OdbcConnection& connection, const SqlDialect& dialect, const TableShape& shape,
                     const std::vector<OdbcColumn>& columns)
    : connection_(connection), dialect_(dialect), shape_(shape), columns_(columns) {}

StoredRow RowWriter::Update(const StoredRow& original, const StoredRow& edited,
                            const std::vector<bool>& changed) {
  const std::vector<int> written = Written(changed);
  if (written.empty()) return original;
  QStringList assignments;
  std::vector<QVariant> parameters;
  StoredRow merged = original;
  for (int column : written) {
    assignments.push_back(dialect_.Quote(columns_[std::size_t(column)].name) +
                          QStringLiteral(" = ?"));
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
  return ReadBack(merged, written, where, keyParameters, known);
}

StoredRow RowWriter::Insert(const StoredRow& edited, const std::vector<bool>& changed) {
  const std::vector<int> written = Written(changed);
  QString sql;
  std::vector<QVariant> parameters;
  if (written.empty()) {
    sql = dialect_.InsertDefaults(Table());
  } else {
    QStringList names;
    QStringList markers;
    for (int column : written) {
      names.push_back(dialect_.Quote(columns_[std::size_t(column)].name));
      markers.push_back(QStringLiteral("?"));
      parameters.push_back(edited.values[std::size_t(column)]);
    }
    sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(Table(), names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
  }
  ExecuteOne(sql, parameters);
  std::vector<bool> known(columns_.size(), false);
  for (int column : written) known[std::size_t(column)] = true;
  StoredRow inserted = edited;
  inserted.known = known;
  Condition condition;
  condition.where = dialect_.InsertedRow(shape_, columns_, known);
  if (condition.where.isEmpty()) {
    condition.where = KeyCondition(inserted, condition.parameters);
    // Without a key, the values written find the new row, when no other row holds them too.
    if (condition.where.isEmpty()) condition = Matching(inserted, written);
  }
  return ReadBack(edited, written, condition.where, condition.parameters, known);
}

void RowWriter::Delete(const StoredRow& original) {
  // Like an update of every column: a row that another client changed in any way since it
  // was read is not deleted.
  const Condition condition = Identify(original, Every(columns_.size()));
  ExecuteOne(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Table(), condition.where),
             condition.parameters);
}

QString RowWriter::Table() const { return dialect_.Quote(shape_.table); }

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
  const bool byKey = KeyUsable(original);
  std::vector<int> compared = byKey ? shape_.key : Every(columns_.size());
  if (byKey) {
    for (int column : written) {
      if (std::find(compared.begin(), compared.end(), column) == compared.end())
        compared.push_back(column);
    }
  }
  Condition condition = Matching(original, compared);
  if (condition.where.isEmpty()) throw EDatabaseError(DataSetMessages::kRowNotIdentifiable);
  if (byKey) return condition;
  // Rows that cannot be told apart: touch only one of them, where the engine can (else a
  // statement that finds several is rolled back, see ExecuteOne).
  condition.where = dialect_.OneRowOnly(shape_, Table(), condition.where);
  return condition;
}

RowWriter::Condition RowWriter::Matching(const StoredRow& row,
                                         const std::vector<int>& columns) const {
  Condition condition;
  QStringList terms;
  for (int column : columns) {
    const auto i = std::size_t(column);
    if (!row.known[i] || !Comparable(row.values[i])) continue;
    auto [term, parameter] = dialect_.Equality(shape_, columns_, i, row.values[i]);
    terms.push_back(term);
    condition.parameters.push_back(std::move(parameter));
  }
  condition.where = terms.join(QStringLiteral(" AND "));
  return condition;
}

QString RowWriter::KeyCondition(const StoredRow& row, std::vector<QVariant>& parameters) const {
  if (!KeyUsable(row)) return {};
  QStringList terms;
  for (int column : shape_.key) {
    terms.push_back(dialect_.Quote(columns_[std::size_t(column)].name) + QStringLiteral(" = ?"));
    parameters.push_back(row.values[std::size_t(column)]);
  }
  return terms.join(QStringLiteral(" AND "));
}

StoredRow RowWriter::ReadBack(const StoredRow& written, const std::vector<int>& sent,
                              const QString& where, const std::vector<QVariant>& parameters,
                              const std::vector<bool>& known) {
  // Long binary values are stored as sent: read back, a picture would be held twice more for
  // a moment (the driver's copy and ours).
  std::vector<std::size_t> read;
  std::vector<OdbcColumn> readColumns;
  QStringList names;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const bool sentWhole =
        columns_[i].IsLongBinary() && std::find(sent.begin(), sent.end(), int(i)) != sent.end();
    if (sentWhole) continue;
    read.push_back(i);
    readColumns.push_back(columns_[i]);
    names.push_back(dialect_.Quote(columns_[i].name));
  }
  if (!where.isEmpty() && !read.empty()) {
    // The row is written already: failing to read it back must not report the write as
    // failed, or posting again would write it twice.
    try {
      ResultCopy stored =
          ReadWholeResult(connection_, dialect_,
                          QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                              .arg(names.join(QStringLiteral(", ")), Table(), where),
                          parameters);
      if (stored.rows.size() == 1 && SameLayout(stored.columns, readColumns)) {
        StoredRow row = StoredRow::Known(written.values);
        for (std::size_t k = 0; k < read.size(); ++k) {
          row.values[read[k]] = std::move(stored.rows.front().values[k]);
        }
        return row;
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
  OdbcTransaction transaction(connection_);
  OdbcStatement statement(connection_);
  statement.Execute(sql, parameters);
  const qint64 count = statement.RowCount();
  if (count != 1) {
    throw EDatabaseError(count == 0 ? DataSetMessages::kRowChanged
                                    : DataSetMessages::kRowNotIdentifiable);
  }
  transaction.Commit();
}
