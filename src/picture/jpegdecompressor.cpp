#include "jpegdecompressor.h"

#include <algorithm>

#include <jerror.h>

#include "picturelimits.h"

namespace {

// Evenly spaced grey levels, black to white, that a grayscale stream is diffused to.
constexpr int kGreyLevels = 236;

// Called as the library reads each row of blocks of each scan.
void LimitScans(j_common_ptr common) {
  const auto* library = reinterpret_cast<j_decompress_ptr>(common);
  if (library->input_scan_number > kMaxJpegScans) {
    common->err->msg_code = JERR_IMAGE_TOO_BIG;
    common->err->error_exit(common);
  }
}

// More pixels than the floor and than the bytes can describe at the densest a real stream
// reaches.
[[nodiscard]] bool ClaimsTooMuchForItsBytes(std::uint64_t pixels, qsizetype bytes) {
  const auto budget = std::max<std::uint64_t>(
      kFilledPixelsFloor, static_cast<std::uint64_t>(bytes) * kMaxFilledPixelsPerByte);
  return pixels > budget;
}

}  // namespace

JpegDecompressor::Codec::~Codec() {
  if (created) jpeg_destroy_decompress(&library);
}

JpegDecompressor::JpegDecompressor(const QByteArray& bytes) {
  jpeg_decompress_struct& library = codec_.library;
  library.err = InstallJpegErrorManager(codec_.errors);
  codec_.progress.progress_monitor = LimitScans;
  JpegCall(codec_.errors, [&] {
    jpeg_create_decompress(&library);
    codec_.created = true;
    library.progress = &codec_.progress;
    jpeg_mem_src(&library, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&library, TRUE);
  });
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(library.image_width) * library.image_height;
  if (pixels > static_cast<std::uint64_t>(kMaxPicturePixels)) throw EJPEG(JERR_IMAGE_TOO_BIG);
  // Arithmetic coding describes a run of empty blocks in almost no bytes and reads past its
  // data without a warning, so such a claim is refused here.
  const bool tooMuch = ClaimsTooMuchForItsBytes(pixels, bytes.size());
  if (tooMuch && library.arith_code) throw EJPEG(JERR_IMAGE_TOO_BIG);
  codec_.errors.missingDataIsFatal = tooMuch;
}

int JpegDecompressor::Width() const { return static_cast<int>(codec_.library.image_width); }

int JpegDecompressor::Height() const { return static_cast<int>(codec_.library.image_height); }

void JpegDecompressor::Start() {
  jpeg_decompress_struct& library = codec_.library;
  library.scale_num = 1;
  library.scale_denom = 1;
  library.dct_method = JDCT_FLOAT;
  library.do_block_smoothing = TRUE;
  if (library.jpeg_color_space == JCS_GRAYSCALE) {
    library.out_color_space = JCS_GRAYSCALE;
    library.quantize_colors = TRUE;
    library.desired_number_of_colors = kGreyLevels;
    library.dither_mode = JDITHER_FS;
    library.two_pass_quantize = FALSE;
  } else {
    library.out_color_space = JCS_RGB;
  }
  JpegCall(codec_.errors, [&] { jpeg_start_decompress(&library); });
  if (Quantized()) levelRow_.resize(library.output_width);
}

void JpegDecompressor::ReadRow(unsigned char* rgb) {
  if (!Quantized()) {
    Read(rgb);
    return;
  }
  Read(levelRow_.data());
  const JSAMPROW grey = codec_.library.colormap[0];
  for (unsigned char index : levelRow_) rgb = std::fill_n(rgb, 3, grey[index]);
}

void JpegDecompressor::SkipRows(int count) {
  if (count <= 0) return;
  if (Quantized()) {
    // The error diffusion carries from row to row: every row must pass the quantizer.
    for (int i = 0; i < count; ++i) Read(levelRow_.data());
    return;
  }
  JpegCall(codec_.errors,
           [&] { jpeg_skip_scanlines(&codec_.library, static_cast<JDIMENSION>(count)); });
}

void JpegDecompressor::Finish() {
  SkipRows(static_cast<int>(codec_.library.output_height - codec_.library.output_scanline));
  JpegCall(codec_.errors, [&] { jpeg_finish_decompress(&codec_.library); });
}

bool JpegDecompressor::Quantized() const { return codec_.library.quantize_colors != FALSE; }

void JpegDecompressor::Read(JSAMPROW row) {
  JpegCall(codec_.errors, [&] { jpeg_read_scanlines(&codec_.library, &row, 1); });
}
