#pragma once

// What one change of the table did to its records, for a view that shows them all: places
// are those of RecordIndex (from 0 in table order, a record being inserted at its own place).
struct TableChange {
  enum class Kind {
    Scrolled,  // another record is current, or the flags changed; the records did not
    Inserted,  // a new record at `at` (Insert); the places from there on are one higher
    Removed,   // the record at `at` is gone (Delete, Cancel of an insert); those after, lower
    Changed,   // the values of the record at `at` may differ (Post, Cancel of an edit)
    ReadAgain  // every record was read again from the database (Refresh): any value may differ
  };
  Kind kind = Kind::Scrolled;
  int at = -1;

  friend bool operator==(const TableChange&, const TableChange&) = default;
};
