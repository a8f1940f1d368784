#pragma once

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "desktopsession.h"
#include "runningprogram.h"

// Base of the end-to-end tests: a desktop session on the test display (skipped when there is
// none), a private folder for databases and ODBC configurations, and the program started on it.
class EndToEndTest : public ::testing::Test {
 protected:
  static constexpr const char* kMainWindowTitle = "Pixhold Demo";
  static constexpr const char* kApplicationTitle = "pixhold";

  void SetUp() override;

  // ODBC configurations: "mysql_test" missing, or on a new SQLite picture database.
  [[nodiscard]] QProcessEnvironment WithoutDataSource();
  [[nodiscard]] QProcessEnvironment WithEmptyDatabase();
  [[nodiscard]] QString DatabasePath() const;

  [[nodiscard]] std::unique_ptr<RunningProgram> Start(const QProcessEnvironment& environment,
                                                      const QStringList& wrapper = {});

  // A node's place relative to the client area's top-left corner.
  [[nodiscard]] static QRect PlaceIn(const QRect& client, const AccessibleNode* node);

  std::unique_ptr<DesktopSession> session_;
  QTemporaryDir folder_;

 private:
  [[nodiscard]] QProcessEnvironment WithOdbcIni(const QByteArray& content);
};
