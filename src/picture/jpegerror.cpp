/*
 * Turns the JPEG library's message codes into exceptions whose text and stored code both carry the
 * swapped numbering.
 */
#include "picture/jpegerror.h"

#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace {

QString JpegErrorMessage(int code) { return QStringLiteral("JPEG error #%1").arg(code); }

}  // namespace

EJPEG::EJPEG(int libraryCode)
    : Exception(JpegErrorMessage(ReportedCode(libraryCode))), code_(ReportedCode(libraryCode)) {}

bool EJPEG::DataEndedEarly() const noexcept {
  // code_ is already swapped, so the library's constants go through the same mapping before they
  // are compared.
  return code_ == ReportedCode(JWRN_JPEG_EOF) || code_ == ReportedCode(JWRN_HIT_MARKER);
}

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
