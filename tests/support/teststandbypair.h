#pragma once

#include <QString>

#include <set>

#include "testscript.h"

// The private PostgreSQL primary with its streaming standby that scripts/test starts for the
// tests labelled pgcluster (scripts/postgresql-test-cluster, PIXHOLD_TEST_PGCLUSTER_*). While it
// lives, the PIXHOLD_TEST_POSTGRESQL_* variables name it, so a TestDatabase made meanwhile is
// created on it: its "mysql_test" lists both nodes in the fail-over form (the driver connects to
// the one that takes writes) and TestDatabase::NodeDataSource(n) names node n alone. Nodes are
// numbered 1 and 2; which one is the primary changes with every promotion. At the end a node the
// test halted is a standby again and both run, for the next test.
class TestStandbyPair {
 public:
  // Why the pair cannot be used here (empty when it can).
  [[nodiscard]] static QString Unavailable();

  TestStandbyPair();  // throws std::runtime_error when Unavailable()
  ~TestStandbyPair();
  TestStandbyPair(const TestStandbyPair&) = delete;
  TestStandbyPair& operator=(const TestStandbyPair&) = delete;

  [[nodiscard]] int Primary() const;
  [[nodiscard]] int Standby() const { return 3 - Primary(); }
  [[nodiscard]] int Port(int node) const;

  void Halt(int node);     // fast shutdown: its sessions end
  void Promote(int node);  // the standby becomes the primary; returns once it takes writes
  void CatchUp() const;    // returns once the standby replayed all the primary wrote

 private:
  QString Run(const char* command, int node = 0) const;

  TestScript script_;
  std::set<int> halted_;
};
