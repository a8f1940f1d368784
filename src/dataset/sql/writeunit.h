#pragma once

#include <QString>

class OdbcConnection;
class SqlDialect;

// A write and the read-back that completes it as one transaction, where the dialect begins one
// for it (SqlDialect::BeginWrite): stored whole, or not at all when any step fails, so that a
// write reported as failed never stays stored. Where the dialect begins none it sends nothing.
class WriteUnit {
 public:
  WriteUnit(OdbcConnection& connection, const SqlDialect& dialect);
  ~WriteUnit();  // rolls back unless committed; never throws
  WriteUnit(const WriteUnit&) = delete;
  WriteUnit& operator=(const WriteUnit&) = delete;

  // Whether a transaction of the unit's own is open (the steps need none of their own then).
  [[nodiscard]] bool Open() const;
  // Raises when the commit fails (the destructor then rolls back).
  void Commit();

 private:
  OdbcConnection& connection_;
  bool open_ = false;
};
