#include "jpegerrormanager.h"

namespace {

[[noreturn]] void JumpBack(j_common_ptr codec) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(codec->err);
  std::longjmp(manager->jump, 1);
}

void StaySilent(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager& manager) {
  jpeg_std_error(&manager.library);
  manager.library.error_exit = JumpBack;
  manager.library.output_message = StaySilent;
  return &manager.library;
}

bool RunJpegStep(JpegErrorManager& manager, void (*step)(void* context), void* context) {
  if (setjmp(manager.jump) != 0) return false;
  step(context);
  return true;
}
