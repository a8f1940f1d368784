/*
 * Builds EJPEG from a libjpeg message code, applying the same swap to the text and the stored
 * code: library code 53 reads "JPEG error #52".
 */
#include "picture/jpegerror.h"

namespace {

QString JpegErrorMessage(int code) { return QStringLiteral("JPEG error #%1").arg(code); }

}  // namespace

EJPEG::EJPEG(int libraryCode)
    : Exception(JpegErrorMessage(ReportedCode(libraryCode))), code_(ReportedCode(libraryCode)) {}

int EJPEG::ReportedCode(int libraryCode) noexcept {
  switch (libraryCode) {
    case 41:
      return 42;
    case 42:
      return 41;
    case 52:
      return 53;
    case 53:
      return 52;
    default:
      return libraryCode;
  }
}
