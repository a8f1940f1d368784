#pragma once

#include "base/exception.h"

// A failure of the JPEG codec: "JPEG error #%d" with the codec's message code. The two codes
// that stored callers rely on are fixed (41: empty input, 52: no start-of-image marker); this
// library numbers those two 42 and 53 and uses 41 and 52 for other messages, so the two pairs
// are swapped and every other code passes unchanged.
class EJPEG : public Exception {
 public:
  // libraryCode is the message code as the JPEG library reports it.
  explicit EJPEG(int libraryCode);

  [[nodiscard]] int Code() const noexcept { return code_; }
  // Whether the codec failed because the stream's data ended early or broke off at a marker
  // (see JpegDecompressor::RefuseMissingData).
  [[nodiscard]] bool DataEndedEarly() const noexcept;
  [[nodiscard]] const char* ClassName() const noexcept override { return "EJPEG"; }

  // The code reported for a library message code.
  [[nodiscard]] static int ReportedCode(int libraryCode) noexcept;

 private:
  int code_;
};
