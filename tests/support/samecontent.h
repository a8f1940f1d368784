#pragma once

#include <QByteArray>
#include <QImage>
#include <QVariant>

#include <gtest/gtest.h>

// Comparisons of pictures and their bytes that say where they differ when they do: the sizes
// and the first differing byte or pixel, not the first bytes of two objects. Each holds exactly
// when operator== does. Use as EXPECT_TRUE(SameBytes(actual, expected)).
testing::AssertionResult SameBytes(const QByteArray& actual, const QByteArray& expected);

// A value read from a table holds the bytes only when it holds a byte array.
testing::AssertionResult SameBytes(const QVariant& actual, const QByteArray& expected);

testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected);
