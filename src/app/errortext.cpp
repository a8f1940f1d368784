#include "app/errortext.h"

QString ErrorBoxText(const QString& message) {
  // A surrogate pair ends in a low surrogate, which lies above "." as the whole character does.
  if (message.isEmpty() || message.back().unicode() <= u'.') return message;
  return message + QLatin1Char('.');
}

QString StartupFailureText(const QString& className, const QString& moduleName,
                           quintptr moduleOffset, const QString& message) {
  QString line = message;
  if (!line.isEmpty() && !line.endsWith(QLatin1Char('.'))) line += QLatin1Char('.');
  const QString address =
      QString::number(moduleOffset, 16).toUpper().rightJustified(8, QLatin1Char('0'));
  return QStringLiteral("Exception %1 in module %2 at %3.\n%4\n")
      .arg(className, moduleName, address, line);
}
