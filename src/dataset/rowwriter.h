#pragma once

#include <QString>
#include <QVariant>

#include <vector>

#include "odbccolumn.h"
#include "storedrow.h"
#include "tableshape.h"

class OdbcConnection;

// Writes single rows of the table through to the database with optimistic locking: a row is
// found by its key when the table has one, else by every original value that can be compared,
// and in both cases also by the original values of the columns being written, so that a row
// another client changed since it was read no longer matches. Every value is a bound
// parameter. A statement that touches no row raises the conflict; one that would touch
// several is rolled back.
class RowWriter {
 public:
  RowWriter(OdbcConnection& connection, const TableShape& shape,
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

  [[nodiscard]] QString Quote(const QString& identifier) const;
  [[nodiscard]] QString Table() const;
  [[nodiscard]] std::vector<int> Written(const std::vector<bool>& changed) const;
  [[nodiscard]] Condition Identify(const StoredRow& original,
                                   const std::vector<int>& written) const;
  [[nodiscard]] bool KeyUsable(const StoredRow& row) const;
  [[nodiscard]] QString KeyCondition(const StoredRow& row, std::vector<QVariant>& parameters) const;
  [[nodiscard]] StoredRow ReadBack(const StoredRow& written, const QString& where,
                                   const std::vector<QVariant>& parameters,
                                   const std::vector<bool>& known);
  void ExecuteOne(const QString& sql, const std::vector<QVariant>& parameters);

  OdbcConnection& connection_;
  const TableShape& shape_;
  const std::vector<OdbcColumn>& columns_;
};
