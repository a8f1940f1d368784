/*
 * Filters the kernel's lock table down to one process and returns an empty list both when it holds
 * no locks and when the table cannot be opened.
 */
#include "processlocks.h"

#include <QFile>
#include <QRegularExpression>

QStringList ProcessLocks(qint64 pid) {
  QFile table(QStringLiteral("/proc/locks"));
  QStringList locks;
  if (!table.open(QIODevice::ReadOnly)) return locks;
  // "1: POSIX  ADVISORY  READ 4242 08:01:1234 128 128"; waiters start with "->".
  static const QRegularExpression line(
      QStringLiteral("^\\d+:\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\d+)\\s+(.*)$"));
  for (const QByteArray& text : table.readAll().split('\n')) {
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(text).trimmed());
    // Waiters fail the match: the extra "->" shifts the columns, so a word stands where the
    // process id is expected.
    if (!match.hasMatch() || match.captured(4).toLongLong() != pid) continue;
    locks.push_back(QStringList{match.captured(1), match.captured(2), match.captured(3),
                                match.captured(5).simplified()}
                        .join(QLatin1Char(' ')));
  }
  locks.sort();
  return locks;
}
