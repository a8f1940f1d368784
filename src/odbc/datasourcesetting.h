#pragma once

#include <QString>

// A setting of a data source as its odbc.ini entry gives it (user or system), through the
// driver manager's installer library; empty when it is not set or cannot be read.
[[nodiscard]] QString DataSourceSetting(const QString& dataSource, const QString& key);
