#include "odbcapi.h"

#include <dlfcn.h>

#include <optional>

#include "dataaccesserror.h"

namespace {

template <class Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

std::optional<OdbcApi> Load() {
  void* library = dlopen("libodbc.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  OdbcApi api{};
  const bool complete =
      Resolve(library, "SQLAllocHandle", api.AllocHandle) &&
      Resolve(library, "SQLFreeHandle", api.FreeHandle) &&
      Resolve(library, "SQLSetEnvAttr", api.SetEnvAttr) &&
      Resolve(library, "SQLSetConnectAttrW", api.SetConnectAttr) &&
      Resolve(library, "SQLDriverConnectW", api.DriverConnect) &&
      Resolve(library, "SQLDisconnect", api.Disconnect) &&
      Resolve(library, "SQLGetInfoW", api.GetInfo) && Resolve(library, "SQLEndTran", api.EndTran) &&
      Resolve(library, "SQLGetDiagRecW", api.GetDiagRec) &&
      Resolve(library, "SQLSetStmtAttrW", api.SetStmtAttr) &&
      Resolve(library, "SQLExecDirectW", api.ExecDirect) &&
      Resolve(library, "SQLBindParameter", api.BindParameter) &&
      Resolve(library, "SQLNumResultCols", api.NumResultCols) &&
      Resolve(library, "SQLDescribeColW", api.DescribeCol) &&
      Resolve(library, "SQLFetch", api.Fetch) && Resolve(library, "SQLGetData", api.GetData) &&
      Resolve(library, "SQLRowCount", api.RowCount) &&
      Resolve(library, "SQLFreeStmt", api.FreeStmt) && Resolve(library, "SQLCancel", api.Cancel) &&
      Resolve(library, "SQLPrimaryKeysW", api.PrimaryKeys) &&
      Resolve(library, "SQLSpecialColumnsW", api.SpecialColumns);
  if (!complete) {
    dlclose(library);
    return std::nullopt;
  }
  return api;
}

}  // namespace

const OdbcApi& OdbcApi::Instance() {
  static const std::optional<OdbcApi> api = Load();
  if (!api) throw EDataAccessError();
  return *api;
}
