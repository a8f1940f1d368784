#include "field.h"

#include "adoquery.h"

TField::TField(TADOQuery& dataSet, int index, QString name, TFieldKind kind, int size,
               bool readOnly)
    : dataSet_(&dataSet),
      index_(index),
      name_(std::move(name)),
      kind_(kind),
      size_(size),
      readOnly_(readOnly) {}

const QString& TField::FieldName() const { return name_; }

TFieldKind TField::Kind() const { return kind_; }

int TField::Size() const { return size_; }

bool TField::ReadOnly() const { return readOnly_; }

bool TField::IsNull() const { return Value().isNull(); }

// A blob read as text gives its bytes one character each, as a byte string would.
QString TField::AsString() const {
  const QVariant& value = Value();
  if (value.isNull()) return {};
  if (value.metaType().id() == QMetaType::QByteArray)
    return QString::fromLatin1(value.toByteArray());
  return value.toString();
}

QByteArray TField::AsBytes() const {
  const QVariant& value = Value();
  if (value.isNull()) return {};
  if (value.metaType().id() == QMetaType::QByteArray) return value.toByteArray();
  return value.toString().toUtf8();
}

QVariant TField::Value() const { return dataSet_->FieldValue(index_); }

void TField::SetAsString(const QString& text) {
  if (kind_ == TFieldKind::Blob) {
    SetAsBytes(text.toLatin1());
    return;
  }
  dataSet_->SetFieldValue(*this, QVariant(text));
}

void TField::SetAsBytes(const QByteArray& bytes) {
  dataSet_->SetFieldValue(
      *this, bytes.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes));
}

TADOQuery& TField::DataSet() const { return *dataSet_; }
