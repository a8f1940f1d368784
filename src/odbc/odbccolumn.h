#pragma once

#include <QString>

#include <sqlext.h>

// How a column's values are held on the client.
enum class OdbcValueType {
  Text,     // QString
  Integer,  // qint64
  Real,     // double
  Binary,   // QByteArray
};

// A result column as the driver describes it.
struct OdbcColumn {
  QString name;
  SQLSMALLINT sqlType = SQL_UNKNOWN_TYPE;
  qint64 size = 0;  // declared length of character and binary columns

  [[nodiscard]] OdbcValueType ValueType() const;
  // Bounded character data, ANSI or wide (drivers report either for the same column).
  [[nodiscard]] bool IsBoundedText() const;
  [[nodiscard]] bool IsLongBinary() const { return sqlType == SQL_LONGVARBINARY; }
  // Long data of any kind (pictures, long texts): read in chunks, worth not copying.
  [[nodiscard]] bool IsLong() const {
    return sqlType == SQL_LONGVARBINARY || sqlType == SQL_LONGVARCHAR ||
           sqlType == SQL_WLONGVARCHAR;
  }
};
