#include "picture/namefolding.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <QList>

namespace {

constexpr char32_t kCombiningDotAbove = 0x0307;
constexpr uint8_t kAboveClass = 230;

QString FoldCase(const QString& text) {
  const auto* source = reinterpret_cast<const UChar*>(text.utf16());
  const auto length = static_cast<int32_t>(text.size());
  // Full folding grows a text by at most three times ("ΐ" becomes three characters).
  QString folded(text.size() * 3, Qt::Uninitialized);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t written =
      u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                    source, length, U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return text.toCaseFolded();
  folded.truncate(written);
  return folded;
}

// Folded from the decomposed form, a dot above follows its letter directly unless other
// marks come between.
QString WithoutRedundantDots(const QString& decomposed) {
  QString kept;
  kept.reserve(decomposed.size());
  bool afterSoftDotted = false;
  for (const char32_t character : decomposed.toUcs4()) {
    if (character == kCombiningDotAbove && afterSoftDotted) continue;
    // Another mark above stands between the letter and its dot: the dot is seen then.
    const uint8_t combiningClass = u_getCombiningClass(UChar32(character));
    if (combiningClass == 0) {
      afterSoftDotted = u_hasBinaryProperty(UChar32(character), UCHAR_SOFT_DOTTED);
    } else if (combiningClass == kAboveClass) {
      afterSoftDotted = false;
    }
    kept.append(QString::fromUcs4(&character, 1));
  }
  return kept;
}

}  // namespace

QString FoldedName(const QString& name) {
  const QString folded = FoldCase(name.normalized(QString::NormalizationForm_D));
  // Composing orders the marks canonically again, which folding may have upset.
  const bool dotted = folded.contains(QChar(kCombiningDotAbove));
  return (dotted ? WithoutRedundantDots(folded) : folded).normalized(QString::NormalizationForm_C);
}
