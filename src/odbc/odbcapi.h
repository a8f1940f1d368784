#pragma once

#include <sql.h>
#include <sqlext.h>

// Every entry point used, once: the member's name and the driver manager's symbol.
#define PIXHOLD_ODBC_ENTRY_POINTS(X)    \
  X(AllocHandle, SQLAllocHandle)        \
  X(FreeHandle, SQLFreeHandle)          \
  X(SetEnvAttr, SQLSetEnvAttr)          \
  X(SetConnectAttr, SQLSetConnectAttrW) \
  X(GetConnectAttr, SQLGetConnectAttrW) \
  X(DriverConnect, SQLDriverConnectW)   \
  X(Disconnect, SQLDisconnect)          \
  X(GetInfo, SQLGetInfoW)               \
  X(EndTran, SQLEndTran)                \
  X(GetDiagRec, SQLGetDiagRecW)         \
  X(SetStmtAttr, SQLSetStmtAttrW)       \
  X(ExecDirect, SQLExecDirectW)         \
  X(Execute, SQLExecute)                \
  X(ParamData, SQLParamData)            \
  X(PutData, SQLPutData)                \
  X(Prepare, SQLPrepareW)               \
  X(BindParameter, SQLBindParameter)    \
  X(NumResultCols, SQLNumResultCols)    \
  X(DescribeCol, SQLDescribeColW)       \
  X(ColAttribute, SQLColAttributeW)     \
  X(Fetch, SQLFetch)                    \
  X(FetchScroll, SQLFetchScroll)        \
  X(GetStmtAttr, SQLGetStmtAttrW)       \
  X(GetData, SQLGetData)                \
  X(RowCount, SQLRowCount)              \
  X(FreeStmt, SQLFreeStmt)              \
  X(Cancel, SQLCancel)                  \
  X(PrimaryKeys, SQLPrimaryKeysW)       \
  X(SpecialColumns, SQLSpecialColumnsW)

// The ODBC driver manager's entry points, resolved from libodbc.so.2 at run time. Loading it
// late (rather than linking it) makes its absence a failure we can report in words.
struct OdbcApi {
#define PIXHOLD_ODBC_MEMBER(member, symbol) decltype(&::symbol) member = nullptr;
  PIXHOLD_ODBC_ENTRY_POINTS(PIXHOLD_ODBC_MEMBER)
#undef PIXHOLD_ODBC_MEMBER

  // The loaded driver manager; raises EDataAccessError when it cannot be loaded. The library
  // stays loaded for the rest of the run.
  static const OdbcApi& Instance();
};
