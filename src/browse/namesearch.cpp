#include "browse/namesearch.h"

#include "picture/namefolding.h"

namespace {

QString Comparable(const QString& text, bool matchCase) {
  return matchCase ? text.normalized(QString::NormalizationForm_C) : FoldedName(text);
}

}  // namespace

NameSearch::NameSearch(const QString& text, bool matchCase, NameMatch match)
    : text_(Comparable(text, matchCase)), matchCase_(matchCase), match_(match) {}

bool NameSearch::Matches(const QString& name) const {
  if (text_.isEmpty()) return false;
  const QString comparable = Comparable(name, matchCase_);
  switch (match_) {
    case NameMatch::Anywhere:
      return comparable.contains(text_);
    case NameMatch::Start:
      return comparable.startsWith(text_);
    case NameMatch::Whole:
      return comparable == text_;
  }
  return false;
}
