#include "picture/naturalnameorder.h"

#include <unicode/uchar.h>

#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <compare>
#include <tuple>
#include <vector>

#include "picture/namefolding.h"

namespace {

// One step of a name: a character, or a run of digits as its number. A number takes the place
// of the digit zero among the characters (no character stands there: every digit is part of
// a number), and numbers compare by their digits' values, shortest first.
struct Element {
  char32_t place = 0;
  std::vector<int> digits;  // of a number, without leading zeros
  bool number = false;
};

// Compared as a whole: a longer number is larger, equal lengths by their digits.
std::strong_ordering CompareNumbers(const std::vector<int>& a, const std::vector<int>& b) {
  if (a.size() != b.size()) return a.size() <=> b.size();
  return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
}

using NameKey = std::vector<Element>;

NameKey KeyOf(const QString& name) {
  NameKey key;
  for (const char32_t character : FoldedName(name).toUcs4()) {
    const bool digit = u_isdigit(UChar32(character));
    if (!digit) {
      key.push_back({character, {}, false});
      continue;
    }
    if (key.empty() || !key.back().number) key.push_back({U'0', {}, true});
    std::vector<int>& digits = key.back().digits;
    const int value = u_charDigitValue(UChar32(character));
    if (value != 0 || !digits.empty()) digits.push_back(value);
  }
  return key;
}

std::strong_ordering CompareElements(const Element& a, const Element& b) {
  if (const auto order = std::tie(a.place, a.number) <=> std::tie(b.place, b.number); order != 0) {
    return order;
  }
  return a.number ? CompareNumbers(a.digits, b.digits) : std::strong_ordering::equal;
}

bool KeyBefore(const NameKey& a, const NameKey& b) {
  return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end(),
                                                CompareElements) < 0;
}

}  // namespace

bool NaturalNameBefore(const QString& a, const QString& b) { return KeyBefore(KeyOf(a), KeyOf(b)); }

QStringList InNaturalNameOrder(QStringList paths) {
  struct Entry {
    NameKey key;
    QString name;
    QString path;
  };
  std::vector<Entry> entries;
  entries.reserve(std::size_t(paths.size()));
  for (const QString& path : paths) {
    const QString name = QFileInfo(path).fileName();
    entries.push_back({KeyOf(name), name, path});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (KeyBefore(a.key, b.key)) return true;
    if (KeyBefore(b.key, a.key)) return false;
    return std::tie(a.name, a.path) < std::tie(b.name, b.path);
  });
  QStringList sorted;
  sorted.reserve(paths.size());
  for (const Entry& entry : entries) sorted.append(entry.path);
  return sorted;
}
