#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

#include "jpegerrormanager.h"

// The decoding of one JPEG stream with the drawing settings: full scale, floating-point inverse
// DCT, block smoothing, the library's default upsampling, 8-bit RGB out; a grayscale stream
// goes to 236 evenly spaced grey levels with Floyd-Steinberg diffusion. Rows come out one at a
// time as RGB triples. Every library failure raises EJPEG; the decompressor is destroyed on
// every path. A stream above the picture pixel limit is refused right after its header,
// before anything is allocated from its dimensions: a tiny file may claim 65500 x 65500.
// The work stays bounded by the bytes too: a stream that claims far more pixels than its
// bytes hold fails when its data runs out, and a progressive stream fails past a sane number
// of scans, both as "JPEG error #%d" (the scan limit with the pixel limit's code).
class JpegDecompressor {
 public:
  // Reads the header of bytes, which must outlive the decompressor.
  explicit JpegDecompressor(const QByteArray& bytes);

  [[nodiscard]] int Width() const;
  [[nodiscard]] int Height() const;

  // Starts decoding; a progressive stream is read whole here.
  void Start();
  // Decodes the next row into rgb (3 * Width() bytes).
  void ReadRow(unsigned char* rgb);
  // Passes over the next count rows without handing them out.
  void SkipRows(int count);
  // Ends decoding after the last row has been read or skipped.
  void Finish();

 private:
  // The library's object, destroyed also when the constructor fails after creating it.
  struct Codec {
    Codec() = default;
    ~Codec();
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    jpeg_decompress_struct library{};
    JpegErrorManager errors;
    jpeg_progress_mgr progress{};
    bool created = false;
  };

  [[nodiscard]] bool Quantized() const;
  void Read(JSAMPROW row);

  Codec codec_;
  std::vector<unsigned char> levelRow_;  // grey level indices of a quantized row
};
