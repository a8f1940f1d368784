#pragma once

#include <sql.h>
#include <sqlext.h>

// The ODBC driver manager's entry points, resolved from libodbc.so.2 at run time. Loading it
// late (rather than linking it) makes its absence a failure we can report in words.
struct OdbcApi {
  decltype(&::SQLAllocHandle) AllocHandle;
  decltype(&::SQLFreeHandle) FreeHandle;
  decltype(&::SQLSetEnvAttr) SetEnvAttr;
  decltype(&::SQLSetConnectAttrW) SetConnectAttr;
  decltype(&::SQLDriverConnectW) DriverConnect;
  decltype(&::SQLDisconnect) Disconnect;
  decltype(&::SQLGetInfoW) GetInfo;
  decltype(&::SQLEndTran) EndTran;
  decltype(&::SQLGetDiagRecW) GetDiagRec;
  decltype(&::SQLSetStmtAttrW) SetStmtAttr;
  decltype(&::SQLExecDirectW) ExecDirect;
  decltype(&::SQLBindParameter) BindParameter;
  decltype(&::SQLNumResultCols) NumResultCols;
  decltype(&::SQLDescribeColW) DescribeCol;
  decltype(&::SQLFetch) Fetch;
  decltype(&::SQLGetData) GetData;
  decltype(&::SQLRowCount) RowCount;
  decltype(&::SQLFreeStmt) FreeStmt;
  decltype(&::SQLCancel) Cancel;
  decltype(&::SQLPrimaryKeysW) PrimaryKeys;
  decltype(&::SQLSpecialColumnsW) SpecialColumns;

  // The loaded driver manager; raises EDataAccessError when it cannot be loaded. The library
  // stays loaded for the rest of the run.
  static const OdbcApi& Instance();
};
