#pragma once

#include <QString>
#include <QStringList>

// File names in the order file managers list them: a run of digits counts as its number
// ("img2" before "img10"; leading zeros do not count, so "img007" and "img7" are the same
// number), other characters compare after Unicode case folding ("apple" before "Beach",
// "öl" before "Ötzi"), and a name that is the start of another comes first. The locale's
// collator does not know numbers everywhere, so this does not use it.

// Whether a comes strictly before b; names that differ only in case or in leading zeros come
// before neither.
[[nodiscard]] bool NaturalNameBefore(const QString& a, const QString& b);

// The paths sorted by their file names (the part after the last folder separator) in that
// order; paths of names that come before neither keep the order they were given in.
[[nodiscard]] QStringList InNaturalNameOrder(QStringList paths);
