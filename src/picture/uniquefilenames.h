#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// Hands out file names for one folder, none twice, where names that differ only in case (or
// in the composition of their accents) count as the same, as on macOS and Windows: the first
// asking for "Harbour.jpg" gets it, the next ones "Harbour (2).jpg", "Harbour (3).jpg" and so
// on, each cut to kMaxFileNameBytes as PortableFileName cuts.
class UniqueFileNames {
 public:
  // `portableName` is a name that PortableFileName made with `extension`.
  [[nodiscard]] QString Take(const QString& portableName, const QString& extension);

 private:
  [[nodiscard]] static QString Key(const QString& name);

  QSet<QString> taken_;
  // Per stem, the number to try next: many records of one name cost one try each.
  QHash<QString, int> nextNumber_;
};
