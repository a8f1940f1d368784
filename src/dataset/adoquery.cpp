#include "dataset/adoquery.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "dataset/datasetmessages.h"
#include "dataset/datasource.h"
#include "dataset/field.h"
#include "dataset/sql/databaseerror.h"
#include "dataset/sql/keptresult.h"
#include "dataset/sql/resultcopy.h"
#include "dataset/sql/rowwriter.h"
#include "dataset/sql/storagemessages.h"
#include "dataset/sql/tableconnection.h"
#include "dataset/sql/tableread.h"
#include "dataset/sql/tableshape.h"
#include "odbc/odbcapi.h"
#include "odbc/odbcconnection.h"

namespace {

FieldKind KindOf(const OdbcColumn& column) {
  if (column.IsLongBinary()) return FieldKind::Blob;
  if (column.IsBoundedText()) return FieldKind::String;
  return FieldKind::Other;
}

}  // namespace

struct TADOQuery::Impl {
  explicit Impl(TADOQuery& owner, QString name) : owner(owner), name(std::move(name)) {}

  TADOQuery& owner;
  QString name;
  QString sql;
  QString connectionString;
  int commandTimeout = 30;

  DataSetState state = DataSetState::dsInactive;
  std::unique_ptr<TableConnection> connection;
  std::vector<OdbcColumn> columns;
  TableShape shape;
  std::vector<std::unique_ptr<Field>> fields;
  std::vector<StoredRow> rows;
  // Where rows leave their long values (the driver's result, or a snapshot of the database), and
  // per column the long value last read from there with the row it belongs to (the display asks
  // for a picture twice).
  std::shared_ptr<KeptResult> kept;
  std::vector<std::pair<qint64, QVariant>> lastKept;
  int current = -1;
  int reads = 0;
  bool bof = true;
  bool eof = true;
  bool modified = false;
  bool busy = false;  // Post's write runs through PostWait
  // The record being edited or inserted, with the fields written since it began.
  StoredRow buffer;
  std::vector<bool> changed;
  std::vector<TDataSource*> sources;

  [[nodiscard]] bool Editing() const { return IsEditing(state); }

  [[noreturn]] void Raise(const QString& text) const { throw DataSetError(name, text); }

  void Notify(void (TDataSource::*notification)()) {
    // A control may unlink its source while reacting.
    for (TDataSource* source : std::vector<TDataSource*>(sources)) (source->*notification)();
  }

  void AfterScroll() {
    if (owner.AfterScroll) owner.AfterScroll(owner);
  }

  void CheckOpen() const {
    if (state == DataSetState::dsInactive) Raise(DataSetMessages::kClosed);
  }
  void CheckActive() const {
    CheckOpen();
    CheckFree();
  }

  // Nothing reaches the connection nor changes the table while Post's write may run on
  // another thread.
  void CheckFree() const {
    if (busy) Raise(DataSetMessages::kStoring);
  }

  // A write of Post, run through the owner's PostWait where one is set; its failure is raised
  // here, on this thread, as if it had run in place.
  template <class Write>
  StoredRow Written(Write&& write) {
    if (!owner.PostWait) return write();
    std::optional<StoredRow> stored;
    std::exception_ptr failure;
    busy = true;
    try {
      owner.PostWait([&] {
        try {
          stored = write();
        } catch (...) {
          failure = std::current_exception();
        }
      });
    } catch (...) {
      busy = false;
      throw;
    }
    busy = false;
    if (failure) std::rethrow_exception(failure);
    return std::move(stored).value();
  }

  // Leaving a record: the controls hand over pending text, then a modified record is posted
  // and an untouched one dropped.
  void CheckBrowseMode() {
    CheckActive();
    if (!Editing()) return;
    Notify(&TDataSource::NotifyUpdateData);
    if (modified) {
      owner.Post();
    } else {
      owner.Cancel();
    }
  }

  // Post, Cancel, Delete and Refresh end by reading the current record again.
  void ResyncFlags() {
    if (current < 0 && !rows.empty()) current = 0;
    current = std::min(current, int(rows.size()) - 1);
    bof = eof = current < 0;
  }

  void SetState(DataSetState next) {
    const bool wasEditing = Editing();
    state = next;
    modified = false;
    if (wasEditing != Editing()) Notify(&TDataSource::NotifyEditingChanged);
  }

  void BuildFields() {
    fields.clear();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const OdbcColumn& column = columns[i];
      const FieldKind kind = KindOf(column);
      const int size = kind == FieldKind::String ? int(column.size) : 0;
      fields.push_back(std::unique_ptr<Field>(
          new Field(owner, int(i), column.name, kind, size, shape.computed[i])));
    }
  }

  void Scrolled() {
    Notify(&TDataSource::NotifyDataSetChanged);
    AfterScroll();
  }

  // First (toLast false) and Last.
  void MoveToEnd(bool toLast) {
    CheckBrowseMode();
    current = rows.empty() ? -1 : toLast ? int(rows.size()) - 1 : 0;
    (toLast ? eof : bof) = true;
    (toLast ? bof : eof) = rows.empty();
    Scrolled();
  }

  // Next (+1) and Prior (-1): nothing at a set flag of that end; at the last record the
  // record stays and the flag is set.
  void Step(int direction) {
    CheckBrowseMode();
    bool& ahead = direction > 0 ? eof : bof;
    bool& behind = direction > 0 ? bof : eof;
    if (ahead) return;
    behind = false;
    const int next = current + direction;
    if (next >= 0 && next < int(rows.size())) {
      current = next;
    } else {
      ahead = true;
    }
    Scrolled();
  }

  [[nodiscard]] RowWriter Writer(OdbcConnection& to) {
    return RowWriter(to, connection->Dialect(), shape, columns);
  }

  // The rows of a result whose columns are those of the table.
  void Load(ResultCopy result) {
    rows = std::move(result.rows);
    kept = std::move(result.kept);
    lastKept.assign(columns.size(), {});
  }

  [[nodiscard]] bool LeftInKept(const StoredRow& row, std::size_t column) const {
    return row.keptRow != 0 && columns[column].IsLong();
  }
  // Where such values are read; none when the rows were left with files that moved and not
  // read again (see Refresh).
  [[nodiscard]] KeptResult& Kept() const {
    CheckFree();
    if (!kept) throw EDatabaseError(StorageMessages::kKeptRowMissing);
    return *kept;
  }

  // The place of the record being inserted (see RecordIndex), else -1.
  [[nodiscard]] int InsertedAt() const {
    if (state != DataSetState::dsInsert) return -1;
    return current < 0 ? int(rows.size()) : current;
  }

  // A value of a stored row, read from the kept result when the row left it there. A failed
  // read (the driver lost its result, the database file was damaged) raises the driver's text.
  [[nodiscard]] QVariant StoredValue(const StoredRow& row, std::size_t column) const {
    if (!LeftInKept(row, column)) return row.values[column];
    return Kept().Value(row.keptRow, int(column), columns[column]);
  }
  // The same through a one-value cache per column, for the current record, whose long value
  // the display asks for twice, and for export: the value last read from the kept result stays
  // until another row's is asked for.
  const QVariant& CachedValue(const StoredRow& row, std::size_t column) {
    if (!LeftInKept(row, column)) return row.values[column];
    auto& last = lastKept[column];
    if (last.first != row.keptRow) {
      last = {};
      last.second = StoredValue(row, column);
      last.first = row.keptRow;
    }
    return last.second;
  }

  // The row with every value held here: what an edit starts from and a write compares.
  StoredRow Whole(const StoredRow& row) {
    if (row.keptRow == 0) return row;
    StoredRow whole = row;
    for (std::size_t i = 0; i < columns.size(); ++i) whole.values[i] = CachedValue(row, i);
    whole.keptRow = 0;
    return whole;
  }
};

TADOQuery::TADOQuery(QString name) : impl_(std::make_unique<Impl>(*this, std::move(name))) {
  OdbcApi::Instance();
}

TADOQuery::~TADOQuery() {
  Close();
  for (TDataSource* source : std::vector<TDataSource*>(impl_->sources)) {
    source->SetDataSet(nullptr);
  }
}

const QString& TADOQuery::Name() const { return impl_->name; }

void TADOQuery::SetSQL(const QString& sql) { impl_->sql = sql; }

void TADOQuery::SetConnectionString(const QString& connectionString) {
  impl_->connectionString = connectionString;
}

void TADOQuery::SetCommandTimeout(int seconds) { impl_->commandTimeout = seconds; }

bool TADOQuery::Active() const { return impl_->state != DataSetState::dsInactive; }

bool TADOQuery::Busy() const { return impl_->busy; }

void TADOQuery::SetActive(bool active) {
  if (active) {
    Open();
  } else {
    Close();
  }
}

void TADOQuery::Open() {
  Impl& d = *impl_;
  if (Active()) return;
  auto connection = std::make_unique<TableConnection>(d.connectionString, d.commandTimeout);
  TableRead read = connection->ForRead([&](const std::shared_ptr<OdbcConnection>& from) {
    return ReadTable(from, *connection, d.sql);
  });
  d.shape = std::move(read.shape);
  d.connection = std::move(connection);
  d.columns = read.result.columns;
  d.Load(std::move(read.result));
  ++d.reads;
  d.BuildFields();
  d.current = d.rows.empty() ? -1 : 0;
  d.bof = true;
  d.eof = d.rows.empty();
  d.state = DataSetState::dsBrowse;
  d.modified = false;
  d.Notify(&TDataSource::NotifyActiveChanged);
  d.Notify(&TDataSource::NotifyDataSetChanged);
  if (!d.rows.empty()) d.AfterScroll();
}

void TADOQuery::Close() {
  Impl& d = *impl_;
  if (!Active()) return;
  d.CheckFree();
  d.SetState(DataSetState::dsInactive);
  d.rows.clear();
  d.kept.reset();
  d.lastKept.clear();
  d.current = -1;
  d.bof = d.eof = true;
  d.connection.reset();
  // Fields go before the controls hear of it: they must drop what they hold of them.
  d.fields.clear();
  d.columns.clear();
  d.Notify(&TDataSource::NotifyActiveChanged);
}

DataSetState TADOQuery::State() const { return impl_->state; }

bool TADOQuery::Bof() const { return impl_->bof; }

bool TADOQuery::Eof() const { return impl_->eof; }

bool TADOQuery::Modified() const { return impl_->modified; }

bool TADOQuery::CanModify() const { return Active() && impl_->shape.modifiable; }

bool TADOQuery::IsEmpty() const {
  return impl_->rows.empty() && impl_->state != DataSetState::dsInsert;
}

int TADOQuery::RecordCount() const { return int(impl_->rows.size()); }

DatabaseFiles TADOQuery::OpenFiles() const {
  impl_->CheckFree();
  return impl_->connection ? impl_->connection->Files() : DatabaseFiles();
}

int TADOQuery::Reads() const { return impl_->reads; }

int TADOQuery::RecordIndex() const {
  const int insertedAt = impl_->InsertedAt();
  return insertedAt >= 0 ? insertedAt : impl_->current;
}

QVariant TADOQuery::RecordValue(int index, const Field& field) {
  Impl& d = *impl_;
  if (&field.DataSet() != this) return {};
  if (index == RecordIndex()) return FieldValue(field.index_);
  const int insertedAt = d.InsertedAt();
  const int row = insertedAt >= 0 && index > insertedAt ? index - 1 : index;
  if (row < 0 || row >= int(d.rows.size())) return {};
  // Straight from the kept result: the display's one-value cache stays with the current record.
  return d.StoredValue(d.rows[std::size_t(row)], std::size_t(field.index_));
}

void TADOQuery::MoveTo(int index) {
  Impl& d = *impl_;
  d.CheckActive();
  if (index == RecordIndex()) return;
  const int insertedAt = d.InsertedAt();
  const std::size_t rowsBefore = d.rows.size();
  d.CheckBrowseMode();
  // An untouched new record was dropped: the places after it are one lower now.
  if (insertedAt >= 0 && d.rows.size() == rowsBefore && index > insertedAt) --index;
  if (index < 0 || index >= int(d.rows.size()) || index == d.current) return;
  d.current = index;
  d.bof = d.eof = false;
  d.Scrolled();
}

Field& TADOQuery::FieldByName(const QString& name) {
  Field* field = FindField(name);
  if (field == nullptr) impl_->Raise(DataSetMessages::FieldNotFound(name));
  return *field;
}

Field* TADOQuery::FindField(const QString& name) {
  for (const auto& field : impl_->fields) {
    if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
      return field.get();
    }
  }
  return nullptr;
}

int TADOQuery::FieldCount() const { return int(impl_->fields.size()); }

Field& TADOQuery::Fields(int index) { return *impl_->fields.at(std::size_t(index)); }

void TADOQuery::First() { impl_->MoveToEnd(false); }

void TADOQuery::Last() { impl_->MoveToEnd(true); }

void TADOQuery::Next() { impl_->Step(+1); }

void TADOQuery::Prior() { impl_->Step(-1); }

void TADOQuery::Insert() {
  Impl& d = *impl_;
  d.CheckBrowseMode();
  if (!CanModify()) d.Raise(DataSetMessages::kReadOnly);
  d.buffer = StoredRow::Known(NullValues(d.columns));
  d.changed.assign(d.columns.size(), false);
  d.SetState(DataSetState::dsInsert);
  d.Scrolled();
}

void TADOQuery::Edit() {
  Impl& d = *impl_;
  if (d.Editing()) return;
  if (d.current < 0) {
    Insert();
    return;
  }
  d.CheckBrowseMode();
  if (!CanModify()) d.Raise(DataSetMessages::kReadOnly);
  d.buffer = d.Whole(d.rows[std::size_t(d.current)]);
  d.changed.assign(d.columns.size(), false);
  d.SetState(DataSetState::dsEdit);
}

void TADOQuery::Post() {
  Impl& d = *impl_;
  d.CheckFree();
  if (!d.Editing()) d.Raise(DataSetMessages::kNotEditing);
  d.Notify(&TDataSource::NotifyUpdateData);
  // A failure leaves the state and every value entered so far as they are.
  if (d.state == DataSetState::dsInsert) {
    // A new row has nothing in the database that a second insert would have to match.
    StoredRow stored = d.Written([&] {
      return d.connection->ForWrite(
          [&](OdbcConnection& to) { return d.Writer(to).Insert(d.buffer, d.changed); },
          [&](OdbcConnection& to) { return d.Writer(to).InsertLost(d.buffer, d.changed); }, false);
    });
    const int at = d.current < 0 ? int(d.rows.size()) : d.current;
    d.rows.insert(d.rows.begin() + at, std::move(stored));
    d.current = at;
  } else {
    // Read before the write: a failure here is no write of unknown outcome.
    const StoredRow original = d.Whole(d.rows[std::size_t(d.current)]);
    StoredRow stored = d.Written([&] {
      return d.connection->ForWrite(
          [&](OdbcConnection& to) { return d.Writer(to).Update(original, d.buffer, d.changed); },
          [&](OdbcConnection& to) {
            return d.Writer(to).UpdateLost(original, d.buffer, d.changed);
          },
          true);
    });
    d.rows[std::size_t(d.current)] = std::move(stored);
  }
  d.SetState(DataSetState::dsBrowse);
  d.ResyncFlags();
  d.Notify(&TDataSource::NotifyDataSetChanged);
}

void TADOQuery::Cancel() {
  Impl& d = *impl_;
  d.CheckFree();
  if (!d.Editing()) return;
  const bool wasInsert = d.state == DataSetState::dsInsert;
  d.SetState(DataSetState::dsBrowse);
  d.ResyncFlags();
  d.Notify(&TDataSource::NotifyDataSetChanged);
  if (wasInsert) d.AfterScroll();
}

void TADOQuery::Delete() {
  Impl& d = *impl_;
  d.CheckActive();
  if (d.state == DataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (d.current < 0) d.Raise(DataSetMessages::kEmpty);
  // As Edit and Insert: what the database would refuse is not sent.
  if (!CanModify()) d.Raise(DataSetMessages::kReadOnly);
  const StoredRow original = d.Whole(d.rows[std::size_t(d.current)]);
  (void)d.connection->ForWrite(
      [&](OdbcConnection& to) {
        d.Writer(to).Delete(original);
        return original;
      },
      [&](OdbcConnection& to) { return d.Writer(to).DeleteLost(original); }, true);
  d.rows.erase(d.rows.begin() + d.current);
  d.SetState(DataSetState::dsBrowse);
  d.ResyncFlags();
  d.Scrolled();
}

void TADOQuery::Refresh() {
  Impl& d = *impl_;
  d.CheckBrowseMode();
  // First of all: nothing of the old read may end, nor take a checkpoint, while a database
  // file written over in place is still taken for the one opened (see LeaveMovedFiles). Where
  // the files moved, what the rows left in them goes too before the read opens the files now
  // at their paths: the engine lets no new connection of this process read a file that an old
  // one still holds, and the last old one to close saves its log into it.
  if (d.connection->LeaveMovedFiles()) {
    d.kept.reset();
    d.lastKept.assign(d.columns.size(), {});
  }
  // The snapshot of the open or the last refresh ends next: a new one taken while it lasts
  // would hold the database's log from starting afresh. Should the read fail, the rows it
  // leaves say so when their pictures are asked for, rather than show a later state.
  if (d.kept) d.kept->Release();
  ResultCopy result = d.connection->ForRead([&](const std::shared_ptr<OdbcConnection>& from) {
    return ReadTableAgain(from, *d.connection, d.sql, d.shape, d.columns, d.rows);
  });
  if (!SameLayout(result.columns, d.columns)) d.Raise(DataSetMessages::kLayoutChanged);
  // The record that was current stays current when it can still be found by its key.
  if (d.current >= 0 && !d.shape.key.empty()) {
    const StoredRow& was = d.rows[std::size_t(d.current)];
    const auto sameKey = [&](const StoredRow& row) {
      return std::all_of(d.shape.key.begin(), d.shape.key.end(), [&](int column) {
        return row.values[std::size_t(column)] == was.values[std::size_t(column)];
      });
    };
    const auto found = std::find_if(result.rows.begin(), result.rows.end(), sameKey);
    if (found != result.rows.end()) d.current = int(found - result.rows.begin());
  }
  d.Load(std::move(result));
  ++d.reads;
  d.ResyncFlags();
  d.Notify(&TDataSource::NotifyDataSetChanged);
}

void TADOQuery::AddDataSource(TDataSource* source) { impl_->sources.push_back(source); }

void TADOQuery::RemoveDataSource(TDataSource* source) {
  auto& sources = impl_->sources;
  sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

void TADOQuery::CheckBrowseMode() { impl_->CheckBrowseMode(); }

QVariant TADOQuery::StoredValue(int record, const Field& field) {
  Impl& d = *impl_;
  d.CheckOpen();  // a value held here reads while a record is stored (see Busy)
  return d.CachedValue(d.rows.at(std::size_t(record)), std::size_t(field.index_));
}

const QVariant& TADOQuery::FieldValue(int index) const {
  Impl& d = *impl_;
  static const QVariant none;
  if (d.Editing()) return d.buffer.values[std::size_t(index)];
  if (d.current < 0) return none;
  return d.CachedValue(d.rows[std::size_t(d.current)], std::size_t(index));
}

void TADOQuery::SetFieldValue(Field& field, QVariant value) {
  Impl& d = *impl_;
  d.CheckFree();
  if (field.ReadOnly()) d.Raise(DataSetMessages::FieldReadOnly(field.FieldName()));
  if (!d.Editing()) d.Raise(DataSetMessages::kNotEditing);
  const auto index = std::size_t(field.index_);
  d.buffer.values[index] = std::move(value);
  d.changed[index] = true;
  d.modified = true;
  for (TDataSource* source : std::vector<TDataSource*>(d.sources)) {
    source->NotifyRecordChanged(&field);
  }
}
