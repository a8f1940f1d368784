#pragma once

#include <QImage>

// A deterministic photo-like RGB picture: broad soft gradients, mid-scale texture and a little
// sensor-like grain, so that a JPEG of it compresses about as a camera photo does (a q90 stream
// of a few bits per pixel). The same size always gives the same pixels.
[[nodiscard]] QImage MakeTestPhoto(int width, int height);
