/*
 * Sorts a database path by what access(2) permits on the file, its folder and its log companions,
 * and builds the URI that opens it on other terms.
 */
#include "dataset/engines/sqlitefileaccess.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <unistd.h>

namespace {

bool Can(const QString& path, int mode) {
  return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

}  // namespace

SqliteFileAccess SqliteFileAccessOf(const QString& path) {
  if (!Can(path, F_OK)) return SqliteFileAccess::Writable;
  const bool folderWritable = Can(QFileInfo(path).absolutePath(), W_OK | X_OK);
  const QString log = path + QStringLiteral("-wal");
  const QString index = path + QStringLiteral("-shm");
  // In a locked folder both companions must already exist and be writable; with either one
  // missing, even a writable file ends as ReadOnlyWithoutLog.
  if (Can(path, W_OK) && (folderWritable || (Can(log, W_OK) && Can(index, W_OK)))) {
    return SqliteFileAccess::Writable;
  }
  if (folderWritable || (Can(log, F_OK) && Can(index, F_OK))) return SqliteFileAccess::ReadOnly;
  return SqliteFileAccess::ReadOnlyWithoutLog;
}

QString SqliteFileUri(const QString& path, const QString& query) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // A '?' in the file name becomes %3F, so the first bare one starts the query.
  return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(absolute, "/")) +
         QLatin1Char('?') + query;
}
