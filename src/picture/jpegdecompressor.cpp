/*
 * Drives libjpeg through one decode and turns its failures into C++ exceptions. A constructor
 * creates the library object, attaches a byte source and reads the header; then come Start,
 * ReadRow or SkipRows for the rows in order, and Finish. Library calls that can fail run through
 * Call, which raises EReadError if the device source flagged a failed read and otherwise lets
 * EJPEG pass. The header step also weighs the claimed pixels against the entropy-coded bytes and
 * sets missingDataIsFatal, which decides later how running out of data ends.
 */
#include "picture/jpegdecompressor.h"

#include <QIODevice>

#include <algorithm>

#include <jerror.h>

#include "base/fileerrors.h"
#include "picture/jpegentropybytes.h"
#include "picture/picturelimits.h"

namespace {

// Evenly spaced grey levels, black to white, that a grayscale stream is diffused to.
constexpr int kGreyLevels = 236;

void StartSource(j_decompress_ptr) {}

void EndSource(j_decompress_ptr) {}

// Called as the library reads each row of blocks of each scan.
void LimitScans(j_common_ptr common) {
  const auto* library = reinterpret_cast<j_decompress_ptr>(common);
  if (library->input_scan_number > kMaxJpegScans) {
    common->err->msg_code = JERR_IMAGE_TOO_BIG;
    common->err->error_exit(common);
  }
}

}  // namespace

// The device source behaves as the library's memory source does at the end of its bytes: a
// warning and an end-of-image marker, as often as asked. A failed read ends decoding at once.
struct JpegDecompressor::DeviceSourceCalls {
  static boolean Fill(j_decompress_ptr library) {
    // The library's source struct is the first member of DeviceSource, so a pointer to it also
    // points to the whole; moving that member would break this cast.
    auto* source = reinterpret_cast<DeviceSource*>(library->src);
    const qint64 count = source->device->read(reinterpret_cast<char*>(source->chunk.data()),
                                              static_cast<qint64>(source->chunk.size()));
    if (count > 0) {
      source->library.next_input_byte = source->chunk.data();
      source->library.bytes_in_buffer = static_cast<std::size_t>(count);
      return TRUE;
    }
    if (count < 0) {
      // Set before ERREXIT, which does not return; Call looks at the flag to choose the exception.
      source->readFailed = true;
      ERREXIT(library, JERR_FILE_READ);
    }
    static const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
    WARNMS(library, JWRN_JPEG_EOF);
    source->library.next_input_byte = kEndOfImage;
    source->library.bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
  }

  static void Skip(j_decompress_ptr library, long count) {
    jpeg_source_mgr& source = *library->src;
    if (count <= 0) return;
    // With 10 bytes buffered and 100 to skip, 90 remain after the first pass and a fresh chunk is
    // read. Past the end of the data each Fill supplies two bytes, so count keeps shrinking.
    while (count > static_cast<long>(source.bytes_in_buffer)) {
      count -= static_cast<long>(source.bytes_in_buffer);
      (void)Fill(library);
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<std::size_t>(count);
  }
};

JpegDecompressor::Codec::~Codec() {
  if (created) jpeg_destroy_decompress(&library);
}

JpegDecompressor::JpegDecompressor(const QByteArray& bytes) {
  Create();
  Call([&] {
    jpeg_mem_src(&codec_.library, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
  });
  ReadHeader([&](qint64 enough) { return CountJpegEntropyBytes(bytes, enough); });
}

JpegDecompressor::JpegDecompressor(QIODevice& device, qint64 chunkBytes) {
  const qint64 start = device.pos();
  source_.device = &device;
  // At least one byte, because a read into an empty chunk would return 0 and pass for the end of
  // the data.
  source_.chunk.resize(static_cast<std::size_t>(std::max<qint64>(chunkBytes, 1)));
  source_.library.init_source = StartSource;
  source_.library.fill_input_buffer = DeviceSourceCalls::Fill;
  source_.library.skip_input_data = DeviceSourceCalls::Skip;
  source_.library.resync_to_restart = jpeg_resync_to_restart;
  source_.library.term_source = EndSource;
  Create();
  // jpeg_create_decompress clears the struct apart from err and client_data, so src can only be
  // set after Create.
  codec_.library.src = &source_.library;
  ReadHeader([&](qint64 enough) { return CountJpegEntropyBytes(device, start, enough); });
}

void JpegDecompressor::Create() {
  jpeg_decompress_struct& library = codec_.library;
  library.err = InstallJpegErrorManager(codec_.errors);
  codec_.progress.progress_monitor = LimitScans;
  Call([&] {
    jpeg_create_decompress(&library);
    codec_.created = true;
    library.progress = &codec_.progress;
    library.mem->max_memory_to_use = kMaxDecoderMemory;
  });
}

void JpegDecompressor::ReadHeader(const std::function<qint64(qint64)>& countEntropyBytes) {
  jpeg_decompress_struct& library = codec_.library;
  Call([&] { jpeg_read_header(&library, TRUE); });
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(library.image_width) * library.image_height;
  if (pixels > static_cast<std::uint64_t>(kMaxPicturePixels)) throw EJPEG(JERR_IMAGE_TOO_BIG);
  // Arithmetic coding describes a run of empty blocks in almost no bytes and reads past its
  // data without a warning, so such a claim is refused here.
  const qint64 fewest = FewestDataBytesFor(static_cast<qint64>(pixels));
  const bool tooMuch = fewest > 0 && countEntropyBytes(fewest) < fewest;
  if (tooMuch && library.arith_code) throw EJPEG(JERR_IMAGE_TOO_BIG);
  // A Huffman stream short of bytes still starts, but its missing data then fails the decode
  // instead of being filled in. This assignment overwrites the flag, so RefuseMissingData takes
  // effect only because it is called after the constructor.
  codec_.errors.missingDataIsFatal = tooMuch;
}

void JpegDecompressor::RefuseMissingData() { codec_.errors.missingDataIsFatal = true; }

template <class Step>
void JpegDecompressor::Call(Step&& step) {
  try {
    JpegCall(codec_.errors, step);
  } catch (const EJPEG&) {
    // A failed read also surfaces as the library's own error; it is dropped here and replaced by
    // EReadError below. The flag is never cleared, so later calls fail the same way.
    if (!source_.readFailed) throw;
  }
  if (source_.readFailed) throw EReadError();
}

int JpegDecompressor::Width() const { return static_cast<int>(codec_.library.image_width); }

int JpegDecompressor::Height() const { return static_cast<int>(codec_.library.image_height); }

void JpegDecompressor::Start(int scaleDenominator) {
  jpeg_decompress_struct& library = codec_.library;
  library.scale_num = 1;
  library.scale_denom = static_cast<unsigned>(scaleDenominator);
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
  Call([&] { jpeg_start_decompress(&library); });
  // Sized only now, because jpeg_start_decompress is what settles output_width for the chosen
  // scale.
  if (Quantized()) levelRow_.resize(library.output_width);
}

int JpegDecompressor::OutputWidth() const { return static_cast<int>(codec_.library.output_width); }

int JpegDecompressor::OutputHeight() const {
  return static_cast<int>(codec_.library.output_height);
}

void JpegDecompressor::ReadRow(unsigned char* rgb) {
  if (!Quantized()) {
    Read(rgb);
    return;
  }
  Read(levelRow_.data());
  const JSAMPROW grey = codec_.library.colormap[0];
  // Each index becomes three equal bytes: a level of 120 writes 120, 120, 120 and moves rgb on by
  // 3.
  for (unsigned char index : levelRow_) rgb = std::fill_n(rgb, 3, grey[index]);
}

void JpegDecompressor::SkipRows(int count) {
  if (count <= 0) return;
  if (Quantized()) {
    // The error diffusion carries from row to row: every row must pass the quantizer.
    for (int i = 0; i < count; ++i) Read(levelRow_.data());
    return;
  }
  Call([&] { jpeg_skip_scanlines(&codec_.library, static_cast<JDIMENSION>(count)); });
}

void JpegDecompressor::Finish() {
  // jpeg_finish_decompress fails while rows are left, so with 40 of 100 rows read the other 60 are
  // skipped first.
  SkipRows(static_cast<int>(codec_.library.output_height - codec_.library.output_scanline));
  Call([&] { jpeg_finish_decompress(&codec_.library); });
}

bool JpegDecompressor::Quantized() const { return codec_.library.quantize_colors != FALSE; }

void JpegDecompressor::Read(JSAMPROW row) {
  // Fill always returns TRUE, so the library never suspends for input and one call delivers one
  // row while rows remain.
  Call([&] { jpeg_read_scanlines(&codec_.library, &row, 1); });
}
