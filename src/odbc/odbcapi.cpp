/*
 * Fills a table of function pointers from the driver manager on first use and hands out that same
 * table afterwards.
 */
#include "odbc/odbcapi.h"

#include <dlfcn.h>

#include <optional>

#include "odbc/dataaccesserror.h"

namespace {

template <class Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

std::optional<OdbcApi> Load() {
  void* library = dlopen("libodbc.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  OdbcApi api;
  bool complete = true;
// Resolve stands left of the &&, so it runs for every symbol even after one was not found.
#define PIXHOLD_ODBC_RESOLVE(member, symbol) \
  complete = Resolve(library, #symbol, api.member) && complete;
  PIXHOLD_ODBC_ENTRY_POINTS(PIXHOLD_ODBC_RESOLVE)
#undef PIXHOLD_ODBC_RESOLVE
  if (!complete) {
    dlclose(library);
    return std::nullopt;
  }
  return api;
}

}  // namespace

const OdbcApi& OdbcApi::Instance() {
  static const std::optional<OdbcApi> api = Load();
  // A failed load is kept as well, so each later call throws again.
  if (!api) throw EDataAccessError();
  return *api;
}
