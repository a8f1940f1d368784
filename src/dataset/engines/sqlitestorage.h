#pragma once

#include <QString>
#include <QVariant>

#include "dataset/sql/columnequality.h"
#include "odbc/odbccolumn.h"

// SQLite keeps every value in a storage class of its own (integer, real, text, blob), whatever
// its column declares: text "abc" can sit in an int column, an integer in an untyped one. Its
// driver converts each value to the declared type, which loses such values (text in an int
// column reads as NULL, 2.5 as 2), so values are read as text and kept in the class their
// text shows, and rows are found again by what was read.

// The value of a non-binary column, from its text as the driver gives it: an integer or
// real column's value when the text is one, else the text itself.
[[nodiscard]] QVariant SqliteValueFromText(const QVariant& text, OdbcValueType declared);

// A condition that holds for a row whose column still holds the value read, byte for byte
// (never the column's own collation, such as NOCASE). The driver hands a real over only as
// its text of 15 digits, so a real is found by that text, and so is a value whose storage
// class is not known from what was read: such terms are not exact.
[[nodiscard]] ColumnEquality SqliteEqualityOf(const QString& quotedColumn,
                                              const QString& declaredType, const QVariant& value);
