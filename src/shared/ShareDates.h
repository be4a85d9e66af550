#pragma once

#include <QDate>
#include <QString>

namespace Engine {
class Field;
}

// The date rules both deliverables share. Dates are compared as day numbers (days since
// 30 December 1899, the time of day as the fraction), and a missing date is EmptyDate().
namespace TovrinCommonShare {

// The day number that stands for a missing date once the security data module exists; before
// that, and always in the web library, it is 0.
constexpr int ProgramEmptyDate = -1000000;
int EmptyDate();
void SetEmptyDate(int dayNumber);

// The field's value as a day number; a null value, or exactly 0, reads as EmptyDate().
double DateNumber(const Engine::Field &field);

// Leap years: divisible by 4, and not by 100 unless by 400.
bool IsLeapYear(int year);
// 28 to 31; 0 for a month outside 1 to 12.
int DaysInMonth(int year, int month);
// The date of the parts; an impossible year, month or day is an Engine::ConversionError naming it.
QDate EncodeDate(int year, int month, int day);

// The day, or the month's length when the day exceeds it. A month outside 1 to 12 leaves the day
// as it is (encoding it later fails).
quint16 ClampDayOfMonth(quint16 day, quint16 month, quint16 year);

// Keeps a record's active flag right for today when its start or finish date changed: active when
// today is on or after the start and, when there is a finish, on or before it. A field that is
// neither date counts both as missing. Puts a browsing dataset into edit; returns the flag.
bool ShareDateActiveCheck(const QString &startField, const QString &finishField, const QString &flagField,
                          Engine::Field &changed);

// Writes the year, month and day of the date into prefix + "Year", "Month", "Day" of its dataset
// (cleared when the date is null). The dataset is already editing; a failure ends silently,
// keeping what was written before it.
void ShareWriteYrMthDay(Engine::Field &date, const QString &prefix);

// Order of two date fields of one dataset. Mode 1: the field is the earlier date and fails when
// after a given other date; mode 2: the later date, failing when it is given and before the other.
bool CheckDateOrder(const Engine::Field &field, const QString &otherField, int mode);

// True when the field is null or lies within the given, non-null bounds (both included).
bool DateWithinRange(const Engine::Field &field, const Engine::Field *lower, const Engine::Field *upper);

} // namespace TovrinCommonShare
