#pragma once

#include <QByteArray>
#include <QImage>

// A stored picture decoded small enough for a thumbnail of side pixels at most, keeping its
// proportions. libjpeg decodes it already reduced by its DCT scaling (a stored 300x300
// picture gives 150x150 or 75x75 directly); what is still larger is scaled down smoothly. No
// widgets: it runs on any thread. Raises "JPEG error #%d" for bytes that cannot be decoded.
[[nodiscard]] QImage DecodeThumbnail(const QByteArray& bytes, int side);
