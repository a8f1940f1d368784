#pragma once

#include <QString>

// A name as names are compared when case does not count: full Unicode case folding (ß and
// "ss", "ΣΊΣΥΦΟΣ" and "σίσυφοσ" alike), composed and decomposed forms alike (the result is
// composed), and a dot above on a letter that already has its dot (the "i̇" that "İ" folds to)
// dropped, so that "İstanbul", "i̇stanbul" and "istanbul" are one name.
[[nodiscard]] QString FoldedName(const QString& name);
