/*
 * Turns libjpeg's fatal errors into a false return from RunJpegStep, which sets the jump point
 * that JumpBack uses. Selected warnings take the same path when missingDataIsFatal is set.
 */
#include "picture/jpegerrormanager.h"

#include <jerror.h>

namespace {

[[noreturn]] void JumpBack(j_common_ptr codec) {
  // The cast relies on library being the first member of JpegErrorManager.
  auto* manager = reinterpret_cast<JpegErrorManager*>(codec->err);
  std::longjmp(manager->jump, 1);
}

void StaySilent(j_common_ptr) {}

[[nodiscard]] bool TellsOfMissingData(int code) {
  return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_BOGUS_PROGRESSION;
}

// Level -1 is a warning about corrupt data; the message code is already set.
void OnMessage(j_common_ptr codec, int level) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(codec->err);
  if (level < 0 && manager->missingDataIsFatal && TellsOfMissingData(manager->library.msg_code))
    JumpBack(codec);
}

}  // namespace

jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager& manager) {
  // Fills in every handler, so the replacements must come after it.
  jpeg_std_error(&manager.library);
  manager.library.error_exit = JumpBack;
  manager.library.output_message = StaySilent;
  manager.library.emit_message = OnMessage;
  return &manager.library;
}

bool RunJpegStep(JpegErrorManager& manager, void (*step)(void* context), void* context) {
  // setjmp gives 0 when first called and 1 after JumpBack.
  if (setjmp(manager.jump) != 0) return false;
  step(context);
  return true;
}
