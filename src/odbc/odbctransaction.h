#pragma once

class OdbcConnection;

// One transaction on a connection: autocommit is off while it lives. Unless committed, it is
// rolled back at the end; either way autocommit comes back on, on every path out.
class OdbcTransaction {
 public:
  explicit OdbcTransaction(OdbcConnection& connection);
  ~OdbcTransaction();  // never throws: a connection that refuses the clean-up is lost anyway
  OdbcTransaction(const OdbcTransaction&) = delete;
  OdbcTransaction& operator=(const OdbcTransaction&) = delete;

  // Raises when the commit fails (the destructor then rolls back). Once the commit succeeded
  // the work is stored: a failure to turn autocommit on again does not undo that, so it is
  // not raised; the connection then counts as no longer alive.
  void Commit();

 private:
  void RestoreAutoCommit() noexcept;

  OdbcConnection& connection_;
  bool committed_ = false;
};
