#pragma once

#include <QString>

// Where the searched text must stand in a record's name.
enum class NameMatch { Anywhere, Start, Whole };

// What the find window looks for in the records' names. Without "match case", letters are
// compared by Unicode case folding ("ÅSA" matches "åsa"); both sides are compared in the
// composed normal form, so a name typed with combining accents matches one stored composed.
class NameSearch {
 public:
  NameSearch() = default;
  NameSearch(const QString& text, bool matchCase, NameMatch match);

  [[nodiscard]] bool IsEmpty() const { return text_.isEmpty(); }
  [[nodiscard]] bool Matches(const QString& name) const;

 private:
  QString text_;
  Qt::CaseSensitivity sensitivity_ = Qt::CaseInsensitive;
  NameMatch match_ = NameMatch::Anywhere;
};
