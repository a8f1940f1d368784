/*
 * Ties one control to a data source: registration goes through SetDataSource(), while table state
 * is looked up through the source on each call, so nothing about the table is cached here.
 */
#include "dataset/datalink.h"

#include "dataset/adoquery.h"
#include "dataset/datasetstate.h"
#include "dataset/datasource.h"

DataLink::DataLink() = default;

// The subclass part is already destroyed here, so ActiveChanged() runs the empty base version.
DataLink::~DataLink() { SetDataSource(nullptr); }

void DataLink::SetDataSource(TDataSource* source) {
  if (source == source_) return;
  if (source_ != nullptr) source_->RemoveLink(this);
  source_ = source;
  if (source_ != nullptr) source_->AddLink(this);
  ActiveChanged();
}

TDataSource* DataLink::DataSource() const { return source_; }

TADOQuery* DataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

bool DataLink::Active() const {
  const TADOQuery* table = DataSet();
  return table != nullptr && table->Active();
}

bool DataLink::Editing() const {
  const TADOQuery* table = DataSet();
  return table != nullptr && IsEditing(table->State());
}

bool DataLink::Edit() {
  if (source_ != nullptr && !Editing()) source_->Edit();
  return Editing();
}
