// One libFuzzer target; PIXHOLD_FUZZ_PATH names the function of fuzzpaths.h that it feeds.
#include <cstddef>
#include <cstdint>

#include "fuzzpaths.h"
#include "sqlitefuzzpaths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)PIXHOLD_FUZZ_PATH(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  return 0;
}
