#pragma once

#include <QString>
#include <QVariant>

// A condition on one column, with one parameter marker, that holds while the column still holds
// the value read, and the parameter to bind to its "?".
struct ColumnEquality {
  QString term;
  QVariant parameter;
  // False where the term also holds for other values close to the one read (a floating-point
  // value that the driver hands over only in a shortened text form): rows that differ only
  // there are not told apart.
  bool exact = true;
};
