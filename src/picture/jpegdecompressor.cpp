#include "jpegdecompressor.h"

#include <algorithm>

#include <jerror.h>

namespace {

// Evenly spaced grey levels, black to white, that a grayscale stream is diffused to.
constexpr int kGreyLevels = 236;

}  // namespace

JpegDecompressor::JpegDecompressor(const QByteArray& bytes) {
  codec_.err = InstallJpegErrorManager(errors_);
  JpegCall(errors_, [&] {
    jpeg_create_decompress(&codec_);
    created_ = true;
    jpeg_mem_src(&codec_, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&codec_, TRUE);
  });
  if (static_cast<std::uint64_t>(codec_.image_width) * codec_.image_height > kMaxPixels) {
    throw EJPEG(JERR_IMAGE_TOO_BIG);
  }
}

JpegDecompressor::~JpegDecompressor() {
  if (created_) jpeg_destroy_decompress(&codec_);
}

int JpegDecompressor::Width() const { return static_cast<int>(codec_.image_width); }

int JpegDecompressor::Height() const { return static_cast<int>(codec_.image_height); }

void JpegDecompressor::Start() {
  codec_.scale_num = 1;
  codec_.scale_denom = 1;
  codec_.dct_method = JDCT_FLOAT;
  codec_.do_block_smoothing = TRUE;
  if (codec_.jpeg_color_space == JCS_GRAYSCALE) {
    codec_.out_color_space = JCS_GRAYSCALE;
    codec_.quantize_colors = TRUE;
    codec_.desired_number_of_colors = kGreyLevels;
    codec_.dither_mode = JDITHER_FS;
    codec_.two_pass_quantize = FALSE;
  } else {
    codec_.out_color_space = JCS_RGB;
  }
  JpegCall(errors_, [&] { jpeg_start_decompress(&codec_); });
  if (Quantized()) levelRow_.resize(codec_.output_width);
}

void JpegDecompressor::ReadRow(unsigned char* rgb) {
  JSAMPROW row = Quantized() ? levelRow_.data() : rgb;
  JpegCall(errors_, [&] { jpeg_read_scanlines(&codec_, &row, 1); });
  if (!Quantized()) return;
  const JSAMPROW grey = codec_.colormap[0];
  for (unsigned char index : levelRow_) {
    rgb = std::fill_n(rgb, 3, grey[index]);
  }
}

void JpegDecompressor::SkipRows(int count) {
  if (count <= 0) return;
  if (Quantized()) {
    // The error diffusion carries from row to row: every row must pass the quantizer.
    for (int i = 0; i < count; ++i) {
      JSAMPROW row = levelRow_.data();
      JpegCall(errors_, [&] { jpeg_read_scanlines(&codec_, &row, 1); });
    }
    return;
  }
  JpegCall(errors_, [&] { jpeg_skip_scanlines(&codec_, static_cast<JDIMENSION>(count)); });
}

void JpegDecompressor::Finish() {
  SkipRows(static_cast<int>(codec_.output_height - codec_.output_scanline));
  JpegCall(errors_, [&] { jpeg_finish_decompress(&codec_); });
}

bool JpegDecompressor::Quantized() const { return codec_.quantize_colors != FALSE; }
