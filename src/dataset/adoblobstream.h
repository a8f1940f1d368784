#pragma once

#include <QByteArray>

class Field;

// A writer on a blob field of the current record. It starts empty; the collected bytes
// become the field's value when the writer is released (destroyed). A failure while storing
// at release goes to the error box and is not passed on.
class TADOBlobStream {
 public:
  // Raises "<table>: Field '%s' cannot be modified" for a read-only field, then
  // "<table>: Dataset not in edit or insert mode" outside edit/insert state.
  explicit TADOBlobStream(Field& field);
  ~TADOBlobStream();
  TADOBlobStream(const TADOBlobStream&) = delete;
  TADOBlobStream& operator=(const TADOBlobStream&) = delete;

  void Write(const QByteArray& bytes);
  // Drops what was collected: releasing then leaves the field, its value and its changed mark
  // as they were (a load that produced nothing must not empty the field).
  void Abandon();

 private:
  Field& field_;
  QByteArray bytes_;
  bool abandoned_ = false;
};
