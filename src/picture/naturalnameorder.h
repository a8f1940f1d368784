#pragma once

#include <QString>
#include <QStringList>

// File names in the order file managers list them: a run of decimal digits of any script
// counts as its number ("img2" before "img10", "img２" before "img10"; leading zeros do not
// count, so "img007" and "img7" are the same number) and stands where the digit zero stands
// among the other characters; those compare by their code points after the case folding of
// FoldedName ("apple" before "Beach", "öl" before "Ötzi", "Straße" as "strasse"); a name that
// is the start of another comes first. The order is a strict weak order. The locale's collator
// does not know numbers everywhere, so this does not use it.

// Whether a comes strictly before b; names that differ only in case, in composition or in
// leading zeros come before neither.
[[nodiscard]] bool NaturalNameBefore(const QString& a, const QString& b);

// The paths sorted by their file names (the part after the last folder separator) in that
// order; names that come before neither are put in the order of their code points, and equal
// names by their paths, so the order does not depend on the order the paths were given in.
[[nodiscard]] QStringList InNaturalNameOrder(QStringList paths);
