#pragma once

#include <QLineEdit>

class TDataSource;

// A one-line edit box bound to a string field of the table behind its data source.
class TDBEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TDBEdit(QWidget* parent = nullptr);
  ~TDBEdit() override;

  void SetDataSource(TDataSource* source);
  void SetDataField(const QString& fieldName);
};
