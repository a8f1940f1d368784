#pragma once

#include <QWidget>

class TDataSource;

// The record navigator bar: ten buttons that move through the table bound to its data source
// and insert, delete, edit, post, cancel and refresh its records.
class TDBNavigator : public QWidget {
  Q_OBJECT

 public:
  explicit TDBNavigator(QWidget* parent = nullptr);
  ~TDBNavigator() override;

  void SetDataSource(TDataSource* source);
};
