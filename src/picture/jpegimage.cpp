#include "jpegimage.h"

#include <algorithm>

bool TJPEGImage::Empty() const { return !hasEncoded_ && !hasBitmap_; }

bool TJPEGImage::HasEncodedData() const { return hasEncoded_; }

bool TJPEGImage::HasBitmap() const { return hasBitmap_; }

int TJPEGImage::Width() const { return width_; }

int TJPEGImage::Height() const { return height_; }

int TJPEGImage::CompressionQuality() const { return quality_; }

void TJPEGImage::SetCompressionQuality(int quality) { quality_ = std::clamp(quality, 1, 100); }
