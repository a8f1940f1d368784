#include "benchprocess.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

qint64 StatusBytes(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(key))
      return line.mid(qstrlen(key)).trimmed().split(' ')[0].toLongLong() * 1024;
  }
  return 0;
}

}  // namespace

qint64 Resident() { return StatusBytes("VmRSS:"); }
qint64 Peak() { return StatusBytes("VmHWM:"); }

double Seconds(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

std::vector<double> Measured(const QStringList& arguments) {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), arguments);
  if (!child.waitForFinished(-1) || child.exitCode() != 0) {
    std::fprintf(stderr, "%s\n", child.readAllStandardError().constData());
    std::exit(1);
  }
  std::vector<double> numbers;
  for (const QByteArray& word : child.readAllStandardOutput().simplified().split(' ')) {
    numbers.push_back(word.toDouble());
  }
  return numbers;
}
