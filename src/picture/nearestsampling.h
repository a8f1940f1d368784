#pragma once

#include <QImage>
#include <QRect>

#include <vector>

// Nearest-pixel scaling, shared by drawing a JPEG image and by the picture fitting: each drawn
// pixel copies one source pixel; nothing is averaged or blended.

// The source index (0..sourceSize-1) that destination index destIndex (0..destSize-1) takes.
[[nodiscard]] int NearestSourceIndex(int destIndex, int destSize, int sourceSize);

// NearestSourceIndex of every destination index, in order (never decreasing).
[[nodiscard]] std::vector<int> NearestSourceIndices(int destSize, int sourceSize);

// Draws source scaled into rect of target (clipped to target); pixels outside rect stay. The
// target has whole bytes per pixel and no colour table; the source is converted to its format.
void DrawNearest(QImage& target, const QRect& rect, const QImage& source);
