/*
 * Compresses a QImage into JPEG bytes in memory. EncodeJpeg converts the pixels to RGB888 and runs
 * the whole libjpeg sequence, from creation to finish, inside one JpegCall, so a library failure
 * comes out as an EJPEG. The JpegCompressor lives outside that call: the jump out of the lambda
 * skips no destructor, and the cleanup runs on success and failure alike.
 */
#include "picture/jpegencode.h"

#include <cstdlib>

#include "picture/jpegerrormanager.h"

namespace {

// The compressor and the library's output buffer, released on every path.
class JpegCompressor {
 public:
  JpegCompressor() { codec.err = InstallJpegErrorManager(errors); }
  ~JpegCompressor() {
    if (created) jpeg_destroy_compress(&codec);
    std::free(output);
  }
  // codec.err points into this object's own errors, and output has one owner; a copy would break
  // both.
  JpegCompressor(const JpegCompressor&) = delete;
  JpegCompressor& operator=(const JpegCompressor&) = delete;

  jpeg_compress_struct codec{};
  JpegErrorManager errors;
  bool created = false;
  unsigned char* output = nullptr;
  unsigned long outputSize = 0;
};

// The stored bytes are read by other programs, so every field of the format is set here
// rather than left to the library's defaults.
void SetStoredFormat(jpeg_compress_struct& codec, int quality) {
  // Needs in_color_space to be set already, and must come first here because it overwrites the
  // other parameters.
  jpeg_set_defaults(&codec);
  codec.dct_method = JDCT_FLOAT;
  jpeg_set_quality(&codec, quality, TRUE);
  codec.optimize_coding = FALSE;
  codec.arith_code = FALSE;
  codec.restart_interval = 0;
  codec.restart_in_rows = 0;
  codec.write_JFIF_header = TRUE;
  codec.JFIF_major_version = 1;
  codec.JFIF_minor_version = 1;
  codec.density_unit = 0;
  codec.X_density = 1;
  codec.Y_density = 1;
  codec.write_Adobe_marker = FALSE;
  codec.comp_info[0].h_samp_factor = 2;
  codec.comp_info[0].v_samp_factor = 2;
  for (int i = 1; i < 3; ++i) {
    codec.comp_info[i].h_samp_factor = 1;
    codec.comp_info[i].v_samp_factor = 1;
  }
}

}  // namespace

QByteArray EncodeJpeg(const QImage& bitmap, int quality) {
  if (bitmap.width() <= 0 || bitmap.height() <= 0) return {};
  const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB888);
  JpegCompressor compressor;
  jpeg_compress_struct& codec = compressor.codec;
  JpegCall(compressor.errors, [&] {
    jpeg_create_compress(&codec);
    // Set only after creation returns, so a failure inside it leaves nothing to destroy.
    compressor.created = true;
    jpeg_mem_dest(&codec, &compressor.output, &compressor.outputSize);
    codec.image_width = static_cast<JDIMENSION>(rgb.width());
    codec.image_height = static_cast<JDIMENSION>(rgb.height());
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    SetStoredFormat(codec, quality);
    jpeg_start_compress(&codec, TRUE);
    while (codec.next_scanline < codec.image_height) {
      // The library's row type is not const, but it only reads the row; each write advances
      // next_scanline, which ends the loop.
      auto row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(codec.next_scanline)));
      jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
  });
  // Copies the bytes, since the compressor frees its buffer on return.
  return {reinterpret_cast<const char*>(compressor.output),
          static_cast<qsizetype>(compressor.outputSize)};
}
