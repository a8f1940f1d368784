#include "dataset/adoblobstream.h"

#include "base/exceptionsink.h"
#include "dataset/adoquery.h"
#include "dataset/datasetmessages.h"
#include "dataset/datasetstate.h"
#include "dataset/field.h"
#include "dataset/sql/databaseerror.h"

TADOBlobStream::TADOBlobStream(Field& field) : field_(field) {
  TADOQuery& table = field.DataSet();
  if (field.ReadOnly()) {
    throw DataSetError(table.Name(), DataSetMessages::FieldReadOnly(field.FieldName()));
  }
  if (!IsEditing(table.State())) {
    throw DataSetError(table.Name(), DataSetMessages::kNotEditing);
  }
}

// Releasing stores the bytes; a failure here cannot be passed to the releasing code (it may
// be unwinding already), so it goes to the error box.
TADOBlobStream::~TADOBlobStream() {
  if (abandoned_) return;
  Guarded([this] { field_.SetAsBytes(bytes_.isEmpty() ? QByteArray() : bytes_); });
}

void TADOBlobStream::Write(const QByteArray& bytes) { bytes_.append(bytes); }

void TADOBlobStream::Abandon() {
  bytes_.clear();
  abandoned_ = true;
}
