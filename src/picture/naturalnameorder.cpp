#include "picture/naturalnameorder.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The digit run of name from at on, without its leading zeros; at moves past the run.
QStringView NumberAt(QStringView name, qsizetype& at) {
  while (at < name.size() && name[at] == u'0') ++at;
  const qsizetype start = at;
  while (at < name.size() && name[at].isDigit()) ++at;
  return name.mid(start, at - start);
}

}  // namespace

bool NaturalNameBefore(const QString& a, const QString& b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      const QStringView numberA = NumberAt(a, i);
      const QStringView numberB = NumberAt(b, j);
      // A longer run is the larger number.
      if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
      if (const int order = numberA.compare(numberB); order != 0) return order < 0;
      continue;
    }
    const QChar charA = a[i].toCaseFolded();
    const QChar charB = b[j].toCaseFolded();
    if (charA != charB) return charA < charB;
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

QStringList InNaturalNameOrder(QStringList paths) {
  std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
    return NaturalNameBefore(QFileInfo(a).fileName(), QFileInfo(b).fileName());
  });
  return paths;
}
