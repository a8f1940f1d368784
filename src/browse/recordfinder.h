#pragma once

#include "browse/namesearch.h"

class FoldedNames;
class Field;
class TADOQuery;

// What one search found.
struct FindOutcome {
  bool found = false;
  bool wrapped = false;  // the match lies past the end (before the start, searching backward)
  int index = -1;        // the match's place (see TADOQuery::RecordIndex)
};

// Finds records by name in the table's client-held copy (no query goes to the database) and
// makes the match current through the table's own move, so the check-browse step posts a
// pending change first and AfterScroll shows the record everywhere. Ignoring case, it reads
// the names folded already from the table's FoldedNames.
class RecordFinder {
 public:
  RecordFinder(TADOQuery& table, FoldedNames& folded) : table_(table), folded_(folded) {}

  // The next match after the current record (before it, when not forward), round the table:
  // the current record itself comes last. Reads names only; moves nothing.
  [[nodiscard]] FindOutcome Next(const NameSearch& search, bool forward);
  // The same, then the match is made current. Raises what the move raises (the automatic
  // Post failing); the table then stays where it was.
  FindOutcome Find(const NameSearch& search, bool forward);

 private:
  // Whether the name of the record at the place matches.
  [[nodiscard]] bool Matches(const NameSearch& search, const Field& name, int index);

  TADOQuery& table_;
  FoldedNames& folded_;
};
