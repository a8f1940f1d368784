/*
 * Times work in this process, and runs the program's own executable again for figures that need a
 * fresh process.
 */
#include "benchprocess.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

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
  // Line ends count as blanks, so "12\n" gives the single number 12.
  for (const QByteArray& word : child.readAllStandardOutput().simplified().split(' ')) {
    numbers.push_back(word.toDouble());
  }
  return numbers;
}
