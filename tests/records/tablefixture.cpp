/*
 * Builds the chain the record tests watch: a table over jpegpic, a data source on it and a
 * recorder on the source. SetUp leaves the table closed, so a test can add rows first and then
 * open it. AddRecords and StoredNames go through the database directly, whereas CurrentName reads
 * what the table holds.
 */
#include "tablefixture.h"

#include "field.h"

void NotificationRecorder::RecordChanged(TField* field) {
  events.push_back(QStringLiteral("record:") + (field ? field->FieldName() : QString()));
}

QString NotificationRecorder::Take() {
  const QString line = events.join(QLatin1Char(' '));
  events.clear();
  return line;
}

void TableTest::SetUp() {
  DatabaseTest::SetUp();
  if (IsSkipped()) return;
  Database().CreatePictureTable();
  table = std::make_unique<TADOQuery>(QStringLiteral("ADOTAble1"));
  table->SetSQL(QStringLiteral("select * from jpegpic"));
  table->SetConnectionString(TestDatabase::kConnectionString);
  // The recorder is looked up when the handler runs, not here, so the table must not scroll before
  // the recorder is made below.
  table->AfterScroll = [this](TADOQuery&) { recorder->events.push_back(QStringLiteral("scroll")); };
  source = std::make_unique<TDataSource>();
  source->SetDataSet(table.get());
  recorder = std::make_unique<NotificationRecorder>();
  recorder->SetDataSource(source.get());
  // Drops whatever attaching the source recorded, so each test starts with an empty list.
  recorder->events.clear();
}

void TableTest::TearDown() {
  // Users go before what they use: the recorder watches the source, and the source points to the
  // table.
  recorder.reset();
  source.reset();
  table.reset();
  DatabaseTest::TearDown();
}

void TableTest::AddRecords(int count) {
  for (int i = 1; i <= count; ++i) {
    Database().Execute(QStringLiteral("INSERT INTO jpegpic (PicName) VALUES (?)"),
                       {QVariant(QStringLiteral("r%1").arg(i))});
  }
}

QStringList TableTest::StoredNames() {
  QStringList names;
  for (const auto& row :
       Database().Query(QStringLiteral("SELECT PicName FROM jpegpic ORDER BY id"))) {
    names.push_back(row.at(0).toString());
  }
  return names;
}

// Gives an empty text for a closed table or a missing field, the same as for an empty name.
QString TableTest::CurrentName() const {
  TField* field = table->Active() ? table->FindField(QStringLiteral("PicName")) : nullptr;
  return field ? field->AsString() : QString();
}
