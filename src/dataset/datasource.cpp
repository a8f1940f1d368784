#include "datasource.h"

#include <algorithm>

#include "adoquery.h"
#include "datalink.h"

TDataSource::TDataSource() = default;

TDataSource::~TDataSource() {
  SetDataSet(nullptr);
  // Links outlive no source: detach them so they never call back into a dead one.
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TADOQuery* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_ != nullptr) dataSet_->RemoveDataSource(this);
  dataSet_ = dataSet;
  if (dataSet_ != nullptr) dataSet_->AddDataSource(this);
  NotifyActiveChanged();
}

TADOQuery* TDataSource::DataSet() const { return dataSet_; }

bool TDataSource::AutoEdit() const { return autoEdit_; }

void TDataSource::SetAutoEdit(bool on) { autoEdit_ = on; }

void TDataSource::Edit() {
  if (autoEdit_ && dataSet_ != nullptr && dataSet_->State() == TDataSetState::dsBrowse) {
    dataSet_->Edit();
  }
}

// Notifications iterate over a copy: a control may unlink itself while reacting.
void TDataSource::NotifyActiveChanged() {
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->ActiveChanged();
}

void TDataSource::NotifyDataSetChanged() {
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->DataSetChanged();
}

void TDataSource::NotifyRecordChanged(TField* field) {
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->RecordChanged(field);
}

void TDataSource::NotifyEditingChanged() {
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->EditingChanged();
}

void TDataSource::NotifyUpdateData() {
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->UpdateData();
}

void TDataSource::AddLink(TDataLink* link) { links_.push_back(link); }

void TDataSource::RemoveLink(TDataLink* link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}
