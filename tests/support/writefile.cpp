/*
 * Fills a test's file in one write; a failure is recorded, yet the path still returns.
 */
#include "writefile.h"

#include <QFile>

#include <gtest/gtest.h>

QString WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
      << "cannot write " << path.toStdString();
  return path;
}
