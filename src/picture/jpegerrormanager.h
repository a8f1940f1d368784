// Internal to the picture library: libjpeg's own types and jump points stay behind its headers.
#pragma once

#include <csetjmp>
#include <cstdio>
#include <type_traits>

#include <jpeglib.h>

#include "picture/jpegerror.h"

// The error manager of one compressor or decompressor. The library's default would print to
// stderr and exit the process; this one stays silent (warnings about corrupt but decodable
// data are not errors) and jumps back to the guarded call, which raises EJPEG outside the
// library's frames.
struct JpegErrorManager {
  jpeg_error_mgr library{};
  std::jmp_buf jump{};
  // Set for a stream that claims far more pixels than its bytes can describe: the warnings
  // that the data ran out (or the scans make no sense) then fail the decode, since the
  // library would otherwise fill every missing pixel, however many the header claims.
  bool missingDataIsFatal = false;
};

// Installs the manager on a compressor or decompressor that is about to be created.
jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager& manager);

// Runs step(context) with the jump point set; false when the library failed inside it (its
// message code is then in manager.library.msg_code). step must hold nothing with a
// destructor: a failure jumps over it.
bool RunJpegStep(JpegErrorManager& manager, void (*step)(void* context), void* context);

// Runs a library call sequence (a lambda that holds only references and plain values) and
// raises EJPEG when the library fails inside it.
template <class Step>
void JpegCall(JpegErrorManager& manager, Step&& step) {
  using StepType = std::remove_reference_t<Step>;
  if (!RunJpegStep(
          manager, [](void* context) { (*static_cast<StepType*>(context))(); }, &step)) {
    throw EJPEG(manager.library.msg_code);
  }
}
