#pragma once

#include <QString>

#include <set>

#include "testscript.h"

// The private three-node Galera cluster that scripts/test starts for the tests labelled galera
// (scripts/galera-test-cluster, PIXHOLD_TEST_GALERA_*). While it lives, the
// PIXHOLD_TEST_MARIADB_* variables name it, so a TestDatabase made meanwhile is created on it:
// its "mysql_test" lists the three nodes (the driver connects to the first that answers) and
// TestDatabase::NodeDataSource(n) names node n alone. Nodes are numbered 1 to 3. At the end
// every node the test took out is back in the cluster, for the next test.
class TestCluster {
 public:
  // Why the cluster cannot be used here (empty when it can).
  [[nodiscard]] static QString Unavailable();

  TestCluster();  // throws std::runtime_error when Unavailable()
  ~TestCluster();
  TestCluster(const TestCluster&) = delete;
  TestCluster& operator=(const TestCluster&) = delete;

  void Kill(int node);     // ends it at once, as a crash would
  void Restart(int node);  // starts it again; returns once it caught up with the others
  void Freeze(int node);   // SIGSTOP: it keeps its connections but answers nothing
  void Thaw(int node);     // SIGCONT; returns once it is back in the cluster
  void Isolate(int node);  // cut off the others: outside the primary component
  void Rejoin(int node);   // undoes Isolate; returns once it caught up with the others

  // PicName of every row of the test's jpegpic as the node alone has it, in id order, once it
  // applied what the others committed.
  [[nodiscard]] static QString NamesOnNode(int node);

 private:
  void Run(const char* command, int node);

  TestScript script_;
  std::set<int> killed_, frozen_, isolated_;
};
