#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <map>
#include <string>

// A MariaDB server of one test's own, started by scripts/mariadb-test-server, for tests that
// stop the server. While it lives, the PIXHOLD_TEST_MARIADB_* variables name it, so a
// TestDatabase made meanwhile is created on it; the previous values come back at the end.
class PrivateMariaDbServer {
 public:
  PrivateMariaDbServer();  // throws std::runtime_error when the server does not start
  ~PrivateMariaDbServer();
  PrivateMariaDbServer(const PrivateMariaDbServer&) = delete;
  PrivateMariaDbServer& operator=(const PrivateMariaDbServer&) = delete;

  void Stop();

 private:
  QTemporaryDir folder_;
  std::map<std::string, QByteArray> previous_;
  bool running_ = false;
};
