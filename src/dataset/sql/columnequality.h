#pragma once

#include <QString>
#include <QVariant>

// A condition on one column, with one parameter marker, that holds while the column still holds
// the value read, and the parameter to bind to its "?".
struct ColumnEquality {
  QString term;
  QVariant parameter;
  // False where the term also holds for other values than the one read (SQLite: a real that
  // the driver hands over only in 15 digits, a value whose storage class the read does not
  // show): rows that differ only there are not told apart.
  bool exact = true;
};
