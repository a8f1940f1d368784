#pragma once

#include <QLocale>
#include <QString>

// The texts of the windows that find records and show many of them: captions, what the find
// window says, what the go-to box refuses. Record numbers count from 1 and are grouped by
// thousands as the captions are written ("5,212"), whatever the user's locale.
namespace BrowseMessages {

inline const QString kFindCaption = QStringLiteral("Find record");
inline const QString kGoToCaption = QStringLiteral("Go to record");
inline const QString kPicturesCaption = QStringLiteral("Pictures");

inline const QString kNotFound = QStringLiteral("Not found");
inline const QString kContinuedFromStart = QStringLiteral("Continued from the start");
inline const QString kContinuedFromEnd = QStringLiteral("Continued from the end");
inline const QString kNoRecords = QStringLiteral("No records");
inline const QString kNoRecordToGoTo = QStringLiteral("The table has no records to go to");

[[nodiscard]] inline QString Number(int number) {
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(number);
}
// "Record 5,212 of 20,000" for the place 5211 (from 0) among 20000 records.
[[nodiscard]] inline QString RecordOf(int index, int count) {
  return QStringLiteral("Record %1 of %2").arg(Number(index + 1), Number(count));
}
// "of 20,000", beside the go-to box's number.
[[nodiscard]] inline QString OfCount(int count) {
  return QStringLiteral("of %1").arg(Number(count));
}
// What the go-to box says to a number it refuses.
[[nodiscard]] inline QString NumberRange(int count) {
  return count > 0 ? QStringLiteral("Enter a number from 1 to %1").arg(Number(count)) : kNoRecords;
}
// A thumbnail's accessible name: "Harbour, record 5 of 20,000".
[[nodiscard]] inline QString Thumbnail(const QString& name, int index, int count) {
  return QStringLiteral("%1, record %2 of %3").arg(name, Number(index + 1), Number(count));
}

}  // namespace BrowseMessages
