#pragma once

#include <QVariant>

#include <vector>

// One record of the table's client copy: a value per result column, in column order. A value
// is unknown when the database filled it in without telling us (a default of a row we
// inserted and could not read back); unknown values are never used to find the row again.
struct StoredRow {
  std::vector<QVariant> values;
  std::vector<bool> known;

  [[nodiscard]] static StoredRow Known(std::vector<QVariant> values) {
    std::vector<bool> known(values.size(), true);
    return {std::move(values), std::move(known)};
  }
};
