#include "dataset/engines/sqliteblobliteral.h"

namespace {

// A hex digit's value, and whether a character is none, by arithmetic without a branch, so
// that the loop over a picture's literal runs on whole vectors of characters (see
// CMakeLists.txt): '0'-'9' are 0x30-0x39, 'A'-'F' and 'a'-'f' 0x41-0x46 and 0x61-0x66.
unsigned char DigitValue(unsigned char c) {
  return static_cast<unsigned char>((c & 0x0F) + 9 * (c >> 6));
}

unsigned char NotADigit(unsigned char c) {
  const auto beyondDecimal = static_cast<unsigned char>(c - '0') >= 10;
  const auto beyondLetter = static_cast<unsigned char>((c | 0x20) - 'a') >= 6;
  return static_cast<unsigned char>(beyondDecimal & beyondLetter);
}

}  // namespace

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
// Twice the characters a vector where the processor has AVX2 (chosen when the program loads).
__attribute__((target_clones("avx2", "default")))
#endif
std::optional<QByteArray>
SqliteBlobFromLiteral(const QByteArray& text) {
  const qsizetype length = text.size() - 3;
  if (length < 0 || length % 2 != 0 || (text[0] != 'X' && text[0] != 'x') || text[1] != '\'' ||
      text.back() != '\'') {
    return std::nullopt;
  }
  const qsizetype count = length / 2;
  QByteArray bytes(count, Qt::Uninitialized);
  const auto* digits = reinterpret_cast<const unsigned char*>(text.constData()) + 2;
  auto* byte = reinterpret_cast<unsigned char*>(bytes.data());
  unsigned char notDigits = 0;
  for (qsizetype i = 0; i < count; ++i) {
    const unsigned char high = digits[2 * i];
    const unsigned char low = digits[2 * i + 1];
    notDigits |= NotADigit(high) | NotADigit(low);
    byte[i] = static_cast<unsigned char>(DigitValue(high) << 4 | DigitValue(low));
  }
  if (notDigits != 0) return std::nullopt;
  return bytes;
}
