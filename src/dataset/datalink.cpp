#include "datalink.h"

#include "adoquery.h"
#include "datasource.h"

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == source_) return;
  if (source_ != nullptr) source_->RemoveLink(this);
  source_ = source;
  if (source_ != nullptr) source_->AddLink(this);
  ActiveChanged();
}

TDataSource* TDataLink::DataSource() const { return source_; }

TADOQuery* TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

bool TDataLink::Active() const {
  const TADOQuery* table = DataSet();
  return table != nullptr && table->Active();
}

bool TDataLink::Editing() const {
  const TADOQuery* table = DataSet();
  if (table == nullptr) return false;
  const TDataSetState state = table->State();
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

bool TDataLink::Edit() {
  if (source_ != nullptr && !Editing()) source_->Edit();
  return Editing();
}
