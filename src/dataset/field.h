#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class TADOQuery;

// What kind of value a column arrived as.
enum class FieldKind {
  String,  // bounded character column; Size() is its declared length
  Blob,    // long binary column (binary large object)
  Other,   // anything else: carried along untouched
};

// One column of the current record of a TADOQuery. Reads and writes go to the table's
// current record buffer; writing outside edit or insert state fails.
class Field {
 public:
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  [[nodiscard]] const QString& FieldName() const;  // as the database spells it
  [[nodiscard]] FieldKind Kind() const;
  [[nodiscard]] int Size() const;  // declared length of a string field, else 0
  [[nodiscard]] bool ReadOnly() const;

  [[nodiscard]] bool IsNull() const;
  [[nodiscard]] QString AsString() const;    // "" for NULL
  [[nodiscard]] QByteArray AsBytes() const;  // a blob's bytes; empty for NULL
  [[nodiscard]] QVariant Value() const;

  // Both raise "ADOTAble1: Dataset not in edit or insert mode" outside edit/insert, mark the
  // field changed, set the table's modified flag and notify the bound controls.
  void SetAsString(const QString& text);
  void SetAsBytes(const QByteArray& bytes);  // a null QByteArray stores NULL

  [[nodiscard]] TADOQuery& DataSet() const;

 private:
  friend class TADOQuery;
  Field(TADOQuery& dataSet, int index, QString name, FieldKind kind, int size, bool readOnly);

  TADOQuery* dataSet_;
  int index_;
  QString name_;
  FieldKind kind_;
  int size_;
  bool readOnly_;
};
