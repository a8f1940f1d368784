/*
 * Looks up one odbc.ini entry through a function of the installer library, which is found at run
 * time on the first lookup.
 */
#include "odbc/datasourcesetting.h"

#include <dlfcn.h>

namespace {

using GetPrivateProfileString = int (*)(const char* section, const char* entry,
                                        const char* fallback, char* value, int size,
                                        const char* file);

GetPrivateProfileString Function() {
  // Initialised once, so a failed load is remembered too and not tried again. The library stays
  // open because the pointer leads into it.
  static const GetPrivateProfileString function = []() -> GetPrivateProfileString {
    void* library = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    return reinterpret_cast<GetPrivateProfileString>(dlsym(library, "SQLGetPrivateProfileString"));
  }();
  return function;
}

}  // namespace

QString DataSourceSetting(const QString& dataSource, const QString& key) {
  const GetPrivateProfileString function = Function();
  if (function == nullptr) return {};
  char value[512] = {};
  // The UTF-8 temporaries live until the call has returned.
  const int length = function(dataSource.toUtf8().constData(), key.toUtf8().constData(), "", value,
                              int(sizeof value), "odbc.ini");
  return length > 0 ? QString::fromUtf8(value, length) : QString();
}
