// Internal to the picture library: libjpeg's own types and jump points stay behind its headers.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <vector>

#include "picture/jpegerrormanager.h"

class QIODevice;

// The decoding of one JPEG stream with the drawing settings: full scale, floating-point inverse
// DCT, block smoothing, the library's default upsampling, 8-bit RGB out; a grayscale stream
// goes to 236 evenly spaced grey levels with Floyd-Steinberg diffusion. Rows come out one at a
// time as RGB triples. Every library failure raises EJPEG; the decompressor is destroyed on
// every path. A stream above the picture pixel limit is refused right after its header,
// before anything is allocated from its dimensions: a tiny file may claim 65500 x 65500.
// The work stays bounded by the bytes too: a stream that claims far more pixels than its
// entropy-coded bytes hold fails when its data runs out, and a progressive stream fails past a
// sane number of scans, both as "JPEG error #%d" (the scan limit with the pixel limit's
// code). The library's own memory is capped at the decoder budget, so a progressive stream
// whose coefficients would not fit fails at the start of decoding.
class JpegDecompressor {
 public:
  static constexpr qint64 kChunkBytes = 64 * 1024;

  // Reads the header of bytes, which must outlive the decompressor.
  explicit JpegDecompressor(const QByteArray& bytes);
  // Reads the header from device, which must outlive the decompressor, and the rest of the
  // stream in chunks of chunkBytes as decoding needs them, so the whole stream is never held.
  // The decoding equals that of the same bytes in memory; a failed read raises EReadError.
  explicit JpegDecompressor(QIODevice& device, qint64 chunkBytes = kChunkBytes);

  [[nodiscard]] int Width() const;
  [[nodiscard]] int Height() const;

  // From now on data that ends early (or breaks off at a marker) fails the decode as
  // "JPEG error #%d" instead of being filled in grey.
  void RefuseMissingData();

  // Starts decoding; a progressive stream is read whole here. scaleDenominator 2, 4 or 8 has
  // the library decode each side reduced by that much (the drawing settings keep 1).
  void Start(int scaleDenominator = 1);
  // The size of the rows handed out, once decoding has started.
  [[nodiscard]] int OutputWidth() const;
  [[nodiscard]] int OutputHeight() const;
  // Decodes the next row into rgb (3 * OutputWidth() bytes).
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

  // Where the library reads the stream from when it comes from a device.
  struct DeviceSource {
    jpeg_source_mgr library{};
    QIODevice* device = nullptr;
    std::vector<JOCTET> chunk;
    bool readFailed = false;
  };

  struct DeviceSourceCalls;

  void Create();
  // countEntropyBytes(enough): the stream's entropy-coded bytes, counted up to enough.
  void ReadHeader(const std::function<qint64(qint64)>& countEntropyBytes);
  // A library call sequence; raises EReadError when the device failed inside it, else EJPEG
  // when the library did.
  template <class Step>
  void Call(Step&& step);
  [[nodiscard]] bool Quantized() const;
  void Read(JSAMPROW row);

  DeviceSource source_;  // before the codec, which reads from it until it is destroyed
  Codec codec_;
  std::vector<unsigned char> levelRow_;  // grey level indices of a quantized row
};
