/*
 * Turns a semicolon-separated connection string into ODBC settings, keeping only the data source,
 * user and password. Each part is split into key and value, its key translated to the ODBC one and
 * its value trimmed and quoted, in the order given. Parts without '=' or with another key are
 * dropped.
 */
#include "dataset/sql/connectionstring.h"

#include <QStringList>

#include <algorithm>

namespace {

// ODBC quoting: a value holding ';', '{', '}', '=' or outer blanks goes in braces, with '}'
// doubled, so it cannot end the setting early.
QString Quoted(const QString& value) {
  static const QString special = QStringLiteral(";{}=");
  const bool plain =
      std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); }) &&
      value.trimmed() == value;
  if (plain) return value;
  // For example, a;b}c becomes {a;b}}c}.
  QString escaped = value;
  escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
  return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString OdbcKey(const QString& key) {
  const QString k = key.trimmed();
  if (k.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0) return "DSN";
  if (k.compare(QLatin1String("User ID"), Qt::CaseInsensitive) == 0) return "UID";
  if (k.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0) return "PWD";
  return {};
}

}  // namespace

OdbcConnectionSettings ParseConnectionString(const QString& connectionString) {
  OdbcConnectionSettings result;
  QStringList settings;
  for (const QString& part : connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // Only the first '=' separates: Password=a=b has the value a=b and goes out as PWD={a=b}.
    const qsizetype equals = part.indexOf(QLatin1Char('='));
    if (equals < 0) continue;
    const QString key = OdbcKey(part.left(equals));
    if (key.isEmpty()) continue;
    const QString value = part.mid(equals + 1).trimmed();
    // Stored without the quoting that the copy in the text gets.
    if (key == QLatin1String("DSN")) result.dataSource = value;
    settings.push_back(key + QLatin1Char('=') + Quoted(value));
  }
  result.text = settings.join(QLatin1Char(';'));
  return result;
}
