#pragma once

#include <QString>
#include <QVariant>

#include <vector>

#include "odbccolumn.h"
#include "storedrow.h"
#include "tableshape.h"

class OdbcConnection;
class SqlDialect;

// Writes single rows of the table through to the database with optimistic locking: a row is
// found by its key when the table has one, else by every original value that can be compared,
// and in both cases also by the original values of the columns being written (a deletion: of
// every column), so that a row another client changed since it was read no longer matches. Every
// value is a bound parameter. A statement that touches no row raises the conflict; one that would
// touch several is rolled back.
class RowWriter {
 public:
  RowWriter(OdbcConnection& connection, const SqlDialect& dialect, const TableShape& shape,
            const std::vector<OdbcColumn>& columns);

  // Writes the changed columns of edited into the row that original was read from and
  // returns the row as stored.
  [[nodiscard]] StoredRow Update(const StoredRow& original, const StoredRow& edited,
                                 const std::vector<bool>& changed);
  // Adds a row with the changed columns and returns it as stored, read back by its new key
  // where the database tells it.
  [[nodiscard]] StoredRow Insert(const StoredRow& edited, const std::vector<bool>& changed);
  void Delete(const StoredRow& original);

 private:
  struct Condition {
    QString where;
    std::vector<QVariant> parameters;
  };

  [[nodiscard]] QString Table() const;
  [[nodiscard]] std::vector<int> Written(const std::vector<bool>& changed) const;
  // The row that original was read from, by its key and the original values of the written
  // columns, or by every value when the key is not usable.
  [[nodiscard]] Condition Identify(const StoredRow& original,
                                   const std::vector<int>& written) const;
  // Every known, comparable value of the columns, compared NULL-safe and byte for byte.
  [[nodiscard]] Condition Matching(const StoredRow& row, const std::vector<int>& columns) const;
  [[nodiscard]] bool KeyUsable(const StoredRow& row) const;
  [[nodiscard]] QString KeyCondition(const StoredRow& row, std::vector<QVariant>& parameters) const;
  // The row as stored, found by where; the values of the columns sent are taken as written
  // where reading them back would only cost memory.
  [[nodiscard]] StoredRow ReadBack(const StoredRow& written, const std::vector<int>& sent,
                                   const QString& where, const std::vector<QVariant>& parameters,
                                   const std::vector<bool>& known);
  void ExecuteOne(const QString& sql, const std::vector<QVariant>& parameters);

  OdbcConnection& connection_;
  const SqlDialect& dialect_;
  const TableShape& shape_;
  const std::vector<OdbcColumn>& columns_;
};
