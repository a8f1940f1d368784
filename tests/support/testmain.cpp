#include <QApplication>

#include <gtest/gtest.h>

// Widget tests need an application object; the offscreen platform is the default (set by
// ctest), so no display is needed unless a test asks for one.
int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
