/*
 * Sorts the driver's SQL type codes into the few forms in which values are held on the client.
 */
#include "odbc/odbccolumn.h"

#include <sqlext.h>
#include <sqlucode.h>

OdbcValueType OdbcColumn::ValueType() const {
  switch (sqlType) {
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return OdbcValueType::Binary;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
      return OdbcValueType::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return OdbcValueType::Real;
    // Decimals, dates and unknown types are read as text, which spares decimals the rounding of a
    // double.
    default:
      return OdbcValueType::Text;
  }
}

bool OdbcColumn::IsBoundedText() const {
  return sqlType == SQL_CHAR || sqlType == SQL_VARCHAR || sqlType == SQL_WCHAR ||
         sqlType == SQL_WVARCHAR;
}
