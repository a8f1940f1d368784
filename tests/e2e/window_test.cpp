#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

#include "describedwindow.h"
#include "endtoendtest.h"
#include "qtprinters.h"

namespace {

using MainWindowTest = EndToEndTest;

const QString kNameBox = QStringLiteral("Picture name");

TEST_F(MainWindowTest, MissingDataSourceShowsTheErrorBoxBeforeTheWindow) {
  auto program = Start(WithoutDataSource());
  ExpectErrorBoxThenWindow(*program);
}

TEST_F(MainWindowTest, WindowShowsItsDescriptionAndClosesWithAltF4) {
  auto program = Start(WithEmptyDatabase());
  const unsigned long window = program->WaitForWindow(kMainWindowTitle);
  ASSERT_NE(window, 0u) << program->StandardError().toStdString();
  EXPECT_EQ(program->VisibleWindow(kApplicationTitle), 0u) << "no error box expected";

  // The outer size is the description's; without a window manager there is no frame and the
  // client area takes the classic frame's inner size.
  const AccessibleNode tree = program->WaitForTree(
      [](const AccessibleNode& t) { return t.FindNamed(kLoadButton) != nullptr; });
  const QRect client = program->ClientGeometry(window);
  const std::optional<QMargins> frame = program->FrameExtents(window);
  if (frame) {
    EXPECT_EQ(client, DescribedWindow::kFramed.marginsRemoved(*frame));
  } else {
    EXPECT_EQ(client, QRect(DescribedWindow::kFramed.topLeft(), DescribedWindow::kUnframedClient));
  }
  EXPECT_EQ(program->Property(window, "_NET_WM_ICON_NAME"),
            "_NET_WM_ICON_NAME(UTF8_STRING) = \"pixhold\"");

  for (const DescribedWindow::Place& expected : DescribedWindow::kPlaces) {
    const QRect place = PlaceIn(client, tree.FindNamed(QString::fromUtf8(expected.accessibleName)));
    if (expected.place.width() == 0) {
      EXPECT_EQ(place.topLeft(), expected.place.topLeft()) << expected.name;
      EXPECT_EQ(place.height(), expected.place.height()) << expected.name;
      EXPECT_GT(place.width(), 0) << expected.name;
    } else {
      EXPECT_EQ(place, expected.place) << expected.name;
    }
  }

  // The image area is empty: window colour, like the bare client area; the load button shows
  // its enabled picture (sky and ground).
  const QImage screen = program->Screenshot();
  const QRgb windowColour = screen.pixel(client.topLeft() + QPoint(10, 200));
  EXPECT_EQ(screen.pixel(client.topLeft() + QPoint(80 + 150, 92 + 150)), windowColour);
  EXPECT_EQ(screen.pixel(client.topLeft() + QPoint(80 + 299, 92 + 299)), windowColour);
  int sky = 0, ground = 0;
  const QRect button = DescribedWindow::kPlaces[4].place.translated(client.topLeft());
  for (int y = button.top(); y <= button.bottom(); ++y) {
    for (int x = button.left(); x <= button.right(); ++x) {
      sky += screen.pixel(x, y) == qRgb(0, 255, 255) ? 1 : 0;
      ground += screen.pixel(x, y) == qRgb(255, 255, 0) ? 1 : 0;
    }
  }
  EXPECT_GT(sky, 50);
  EXPECT_GT(ground, 40);

  // Focus starts in the name box; Tab and Shift+Tab swap with the load button; Right on the
  // load button reaches the navigator bar.
  // AT-SPI learns of a focus change a moment after it happens.
  const auto focusReaches = [&](const QString& control) {
    const AccessibleNode now = program->WaitForTree(
        [&](const AccessibleNode& t) {
          const AccessibleNode* node = t.FindFocused();
          return node != nullptr && node->name == control;
        },
        5000);
    const AccessibleNode* node = now.FindFocused();
    return node ? node->name : QString();
  };
  EXPECT_EQ(focusReaches(kNameBox), kNameBox);
  const std::pair<const char*, QString> steps[] = {{"Tab", kLoadButton},
                                                   {"shift+Tab", kNameBox},
                                                   {"Tab", kLoadButton},
                                                   {"Right", QStringLiteral("Record navigator")}};
  for (const auto& [keys, expected] : steps) {
    program->Key(window, keys);
    EXPECT_EQ(focusReaches(expected), expected) << keys;
  }

  program->Key(window, QStringLiteral("alt+F4"));
  EXPECT_EQ(program->WaitForExit(), 0);
}

// The ODBC driver manager library as the dynamic loader finds it.
QString DriverManagerLibrary() {
  QProcess ldconfig;
  ldconfig.start(QStringLiteral("ldconfig"), {QStringLiteral("-p")});
  ldconfig.waitForFinished();
  const QRegularExpression line(QStringLiteral("libodbc\\.so\\.2 \\(([^)]*)\\) => (\\S+)"));
  const auto match = line.match(QString::fromLocal8Bit(ldconfig.readAllStandardOutput()));
  return match.hasMatch() ? QFileInfo(match.captured(2)).canonicalFilePath() : QString();
}

TEST_F(MainWindowTest, MissingDriverManagerEndsWithTheApplicationErrorBoxAndExitCodeOne) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "hiding the ODBC driver manager needs a private mount namespace (root)";
  }
  const QString library = DriverManagerLibrary();
  ASSERT_FALSE(library.isEmpty());
  if (QProcess::execute(QStringLiteral("unshare"), {"-m", "true"}) != 0) {
    GTEST_SKIP() << "this machine gives no private mount namespace (unshare -m)";
  }
  // In its own mount namespace the library file reads as empty, so loading it fails.
  auto program =
      Start(QProcessEnvironment(), {"unshare", "-m", "--propagation", "private", "sh", "-c",
                                    "mount --bind /dev/null \"$0\" && exec \"$@\"", library});
  const unsigned long box = program->WaitForWindow("Application Error");
  ASSERT_NE(box, 0u) << program->StandardError().toStdString();
  EXPECT_EQ(program->VisibleWindow(kMainWindowTitle), 0u);
  EXPECT_TRUE(
      QRegularExpression("(^|\n)Exception \\w+ in module pixhold at [0-9A-F]{8}\\.\n"
                         "Error creating object\\.  Please verify that the Microsoft Data Access "
                         "Components 2\\.1 \\(or later\\) have been properly installed\\.\n")
          .match(program->StandardError())
          .hasMatch())
      << program->StandardError().toStdString();

  program->Key(box, QStringLiteral("Return"));
  EXPECT_EQ(program->WaitForExit(), 1);
  EXPECT_EQ(program->VisibleWindow(kMainWindowTitle), 0u);
}

}  // namespace
