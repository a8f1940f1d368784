#include "rowwriter.h"

#include <QStringList>

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

#include "columnequality.h"
#include "databaseerror.h"
#include "datasetmessages.h"
#include "odbcconnection.h"
#include "odbcstatement.h"
#include "odbctransaction.h"
#include "resultcopy.h"
#include "sqldialect.h"

namespace {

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
  // Like a deletion, every original value is compared: a name describes its picture, and
  // renaming a record whose picture someone else replaced would pair the two unseen.
  const Condition condition = Identify(original);
  parameters.insert(parameters.end(), condition.parameters.begin(), condition.parameters.end());
  ExecuteOne(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                 .arg(Table(), assignments.join(QStringLiteral(", ")), condition.where),
             parameters, &condition);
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
  ExecuteOne(sql, parameters, nullptr);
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
  // A row that another client changed in any way since it was read is not deleted.
  const Condition condition = Identify(original);
  ExecuteOne(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Table(), condition.where),
             condition.parameters, &condition);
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

RowWriter::Condition RowWriter::Identify(const StoredRow& original) const {
  Condition condition = Matching(original, Every(columns_.size()));
  if (condition.where.isEmpty()) throw EDatabaseError(DataSetMessages::kRowNotIdentifiable);
  // The key finds the row itself; the other values only tell whether it changed.
  if (KeyUsable(original)) return condition;
  // Rows that agree in every value cannot be told apart, and it does not matter which one is
  // written: touch only one of them, where the engine can (else a statement that finds several
  // is rolled back, see ExecuteOne). Where a value was left out, they may be rows the user did
  // not see, which ExecuteOne rules out first.
  if (condition.exact) {
    condition.where = dialect_.OneRowOnly(shape_, Table(), condition.where);
  } else {
    condition.mayFindOthers = true;
  }
  return condition;
}

RowWriter::Condition RowWriter::Matching(const StoredRow& row,
                                         const std::vector<int>& columns) const {
  Condition condition;
  QStringList terms;
  for (int column : columns) {
    const auto i = std::size_t(column);
    std::optional<ColumnEquality> equality;
    if (row.known[i]) equality = dialect_.Equality(shape_, columns_, i, row.values[i]);
    if (!equality) {
      condition.exact = false;
      continue;
    }
    condition.exact = condition.exact && equality->exact;
    terms.push_back(equality->term);
    condition.parameters.push_back(std::move(equality->parameter));
  }
  condition.where = terms.join(QStringLiteral(" AND "));
  return condition;
}

qint64 RowWriter::CountMatching(const Condition& row) {
  const ResultCopy count = ReadWholeResult(
      connection_, dialect_,
      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(Table(), row.where), row.parameters);
  return count.rows.at(0).values.at(0).toLongLong();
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

void RowWriter::ExecuteOne(const QString& sql, const std::vector<QVariant>& parameters,
                           const Condition* row) {
  OdbcTransaction transaction(connection_);
  // Refused before anything changes: which of the rows the user saw is not known.
  if (row != nullptr && row->mayFindOthers && CountMatching(*row) > 1) {
    throw EDatabaseError(DataSetMessages::kRowNotIdentifiable);
  }
  OdbcStatement statement(connection_);
  statement.Execute(sql, parameters);
  const qint64 count = statement.RowCount();
  if (count > 1) throw EDatabaseError(DataSetMessages::kRowNotIdentifiable);
  if (count == 0) {
    // A row still as it was read took no write because the database would not let it.
    const bool stillThere = row == nullptr || CountMatching(*row) > 0;
    throw EDatabaseError(stillThere ? DataSetMessages::kWriteRefused
                                    : DataSetMessages::kRowChanged);
  }
  transaction.Commit();
}
