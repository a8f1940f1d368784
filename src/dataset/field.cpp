/*
 * Reads ask the owning TADOQuery for the value at the field's index, and writes hand it the field
 * itself, so no value is kept here and the query must outlive the field.
 */
#include "dataset/field.h"

#include "dataset/adoquery.h"

Field::Field(TADOQuery& dataSet, int index, QString name, FieldKind kind, int size, bool readOnly)
    : dataSet_(&dataSet),
      index_(index),
      name_(std::move(name)),
      kind_(kind),
      size_(size),
      readOnly_(readOnly) {}

const QString& Field::FieldName() const { return name_; }

FieldKind Field::Kind() const { return kind_; }

int Field::Size() const { return size_; }

bool Field::ReadOnly() const { return readOnly_; }

bool Field::IsNull() const { return Value().isNull(); }

// A blob read as text gives its bytes one character each, as a byte string would.
QString Field::AsString() const {
  const QVariant& value = Value();
  if (value.isNull()) return {};
  if (value.metaType().id() == QMetaType::QByteArray)
    return QString::fromLatin1(value.toByteArray());
  return value.toString();
}

QByteArray Field::AsBytes() const {
  const QVariant& value = Value();
  if (value.isNull()) return {};
  if (value.metaType().id() == QMetaType::QByteArray) return value.toByteArray();
  // Numbers and text leave as UTF-8, so an integer 5 gives the single byte 0x35.
  return value.toString().toUtf8();
}

QVariant Field::Value() const { return dataSet_->FieldValue(index_); }

void Field::SetAsString(const QString& text) {
  // Mirrors AsString's one character per byte: 'é' becomes the byte 0xE9, and characters above
  // U+00FF do not survive.
  if (kind_ == FieldKind::Blob) {
    SetAsBytes(text.toLatin1());
    return;
  }
  dataSet_->SetFieldValue(*this, QVariant(text));
}

void Field::SetAsBytes(const QByteArray& bytes) {
  // A null array is written as a typed NULL, an empty but non-null one as a zero-length value.
  dataSet_->SetFieldValue(
      *this, bytes.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes));
}

TADOQuery& Field::DataSet() const { return *dataSet_; }
