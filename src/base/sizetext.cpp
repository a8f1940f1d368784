/*
 * Writes a byte count in the largest decimal unit, TB down to KB, that the scale reaches, or in
 * plain bytes below 1000.
 */
#include "base/sizetext.h"

QString SizeText(qint64 bytes, qint64 unitOf) {
  struct Unit {
    qint64 bytes;
    const char* name;
  };
  static constexpr Unit kUnits[] = {{1000LL * 1000 * 1000 * 1000, "TB"},
                                    {1000LL * 1000 * 1000, "GB"},
                                    {1000LL * 1000, "MB"},
                                    {1000, "KB"}};
  // SizeText(300000000, 2600000000) gives "0.3 GB", where the first number alone would give "300.0
  // MB".
  const qint64 scale = unitOf < 0 ? bytes : unitOf;
  for (const Unit& unit : kUnits) {
    if (scale >= unit.bytes) {
      return QStringLiteral("%1 %2")
          .arg(double(bytes) / double(unit.bytes), 0, 'f', 1)
          .arg(QLatin1String(unit.name));
    }
  }
  return QStringLiteral("%1 bytes").arg(bytes);
}
