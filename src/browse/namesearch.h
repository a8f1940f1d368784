#pragma once

#include <QString>

// Where the searched text must stand in a record's name.
enum class NameMatch { Anywhere, Start, Whole };

// What the find window looks for in the records' names. Without "match case", names are
// compared as FoldedName folds them ("ÅSA" matches "åsa", "strasse" "Straße", "istanbul"
// "İstanbul"); both sides are compared in the composed normal form, so a name typed with
// combining accents matches one stored composed.
class NameSearch {
 public:
  NameSearch() = default;
  NameSearch(const QString& text, bool matchCase, NameMatch match);

  [[nodiscard]] bool IsEmpty() const { return text_.isEmpty(); }
  [[nodiscard]] bool MatchCase() const { return matchCase_; }
  [[nodiscard]] bool Matches(const QString& name) const;
  // The same for a name made comparable by Folded already; only without "match case".
  [[nodiscard]] bool MatchesFolded(const QString& folded) const;

  // A name as a search without "match case" compares it: folded by FoldedName, or kept as it
  // is when plain ASCII (folded fully it would only be lowered, which Qt's comparison ignoring
  // case does in place, without a copy of the name).
  [[nodiscard]] static QString Folded(const QString& name);

 private:
  // Whether the name, made comparable already, holds the text where it must stand.
  [[nodiscard]] bool Matches(QStringView comparable, Qt::CaseSensitivity sensitivity) const;

  QString text_;
  bool matchCase_ = false;
  NameMatch match_ = NameMatch::Anywhere;
};
