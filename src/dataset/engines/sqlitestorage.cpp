#include "dataset/engines/sqlitestorage.h"

#include <array>

namespace {

// The value of each hex digit by its character; anything else has a bit above a digit's.
constexpr unsigned char kNotADigit = 0xF0;
constexpr std::array<unsigned char, 256> HexDigitValues() {
  std::array<unsigned char, 256> values{};
  values.fill(kNotADigit);
  for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<unsigned char>(i);
  for (int i = 0; i < 6; ++i) {
    values['A' + i] = values['a' + i] = static_cast<unsigned char>(10 + i);
  }
  return values;
}
constexpr std::array<unsigned char, 256> kHexDigitValues = HexDigitValues();

// How the column converts what is stored into it, by SQLite's rules on the declared type.
enum class Affinity { Integer, Text, Blob, Real, Numeric };

Affinity AffinityOf(const QString& declaredType) {
  const QString type = declaredType.toUpper();
  const auto has = [&](const char* part) { return type.contains(QLatin1String(part)); };
  if (has("INT")) return Affinity::Integer;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return Affinity::Text;
  if (has("BLOB") || type.trimmed().isEmpty()) return Affinity::Blob;
  if (has("REAL") || has("FLOA") || has("DOUB")) return Affinity::Real;
  return Affinity::Numeric;
}

}  // namespace

std::optional<QByteArray> SqliteBlobFromLiteral(const QByteArray& text) {
  const qsizetype digits = text.size() - 3;
  if (digits < 0 || digits % 2 != 0 || (text[0] != 'X' && text[0] != 'x') || text[1] != '\'' ||
      text.back() != '\'') {
    return std::nullopt;
  }
  QByteArray bytes(digits / 2, Qt::Uninitialized);
  const auto* digit = reinterpret_cast<const unsigned char*>(text.constData()) + 2;
  char* byte = bytes.data();
  // Without a branch per digit: a picture's literal is long, and a non-digit rare.
  unsigned char seen = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i, digit += 2) {
    const unsigned char high = kHexDigitValues[digit[0]];
    const unsigned char low = kHexDigitValues[digit[1]];
    seen |= high | low;
    byte[i] = static_cast<char>(high << 4 | low);
  }
  if ((seen & kNotADigit) != 0) return std::nullopt;
  return bytes;
}

QVariant SqliteValueFromText(const QVariant& text, OdbcValueType declared) {
  const QString value = text.toString();
  bool ok = false;
  switch (declared) {
    case OdbcValueType::Integer: {
      if (text.isNull()) return QVariant(QMetaType::fromType<qint64>());
      const qint64 number = value.toLongLong(&ok);
      // Only the integer's own spelling: "05" or " 5" are text that an integer would not give.
      if (ok && QString::number(number) == value) return QVariant::fromValue(number);
      return text;
    }
    case OdbcValueType::Real: {
      if (text.isNull()) return QVariant(QMetaType::fromType<double>());
      const double number = value.toDouble(&ok);
      return ok ? QVariant(number) : text;
    }
    case OdbcValueType::Text:
    case OdbcValueType::Binary:
      break;
  }
  return text;
}

ColumnEquality SqliteEqualityOf(const QString& quotedColumn, const QString& declaredType,
                                const QVariant& value) {
  const Affinity affinity = AffinityOf(declaredType);
  const QString plain = quotedColumn + QStringLiteral(" IS ?");
  switch (value.metaType().id()) {
    case QMetaType::QByteArray:
      return {QStringLiteral("CAST(%1 AS BLOB) IS ?").arg(quotedColumn), value};
    case QMetaType::LongLong:
      // These columns turn whatever reads as an integer into one: the stored value is an
      // integer, and the column's index serves the comparison.
      if (affinity == Affinity::Integer || affinity == Affinity::Numeric) return {plain, value};
      break;
    case QMetaType::QString:
      // Such a column holds no numbers, so the text is compared as it is stored.
      if (affinity == Affinity::Text) return {plain + QStringLiteral(" COLLATE BINARY"), value};
      break;
    case QMetaType::Double:
      if (value.isNull()) return {plain, value};
      // Both sides in the engine's own form of 15 digits, the one the driver read.
      return {QStringLiteral("(typeof(%1) = 'real' AND printf('%!.15g', %1) = printf('%!.15g', ?))")
                  .arg(quotedColumn),
              value, false};
    default:
      break;
  }
  // Anything else compares as the text it reads as, which integer 5 and text '5' share, and
  // so do reals of the same 15 digits.
  const QVariant text =
      value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.toString());
  return {QStringLiteral("CAST(%1 AS TEXT) IS ? COLLATE BINARY").arg(quotedColumn), text,
          value.isNull()};
}
