#include "browse/namesearch.h"

#include <algorithm>

#include "picture/namefolding.h"

namespace {

QString Comparable(const QString& text, bool matchCase) {
  return matchCase ? text.normalized(QString::NormalizationForm_C) : FoldedName(text);
}

bool IsAscii(QStringView text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

NameSearch::NameSearch(const QString& text, bool matchCase, NameMatch match)
    : text_(Comparable(text, matchCase)), matchCase_(matchCase), match_(match) {}

bool NameSearch::Matches(const QString& name) const {
  if (text_.isEmpty()) return false;
  // Most names are plain ASCII: folded fully they are only lowered, which Qt's comparison
  // ignoring case does in place (the text is folded already), without a copy of each name.
  if (!matchCase_ && IsAscii(name)) return Matches(name, Qt::CaseInsensitive);
  return Matches(Comparable(name, matchCase_), Qt::CaseSensitive);
}

bool NameSearch::Matches(QStringView comparable, Qt::CaseSensitivity sensitivity) const {
  switch (match_) {
    case NameMatch::Anywhere:
      return comparable.contains(text_, sensitivity);
    case NameMatch::Start:
      return comparable.startsWith(text_, sensitivity);
    case NameMatch::Whole:
      return comparable.compare(text_, sensitivity) == 0;
  }
  return false;
}
