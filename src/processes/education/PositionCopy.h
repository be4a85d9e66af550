#pragma once

#include "EducationBulk.h"

#include <QDate>

// A position's required courses and skills copied to the people who hold it or to other
// positions: the review rows (one per item and target, ticked as the item is), what is held
// already, the auto-enter values, and writing the ticked rows in one transaction. No widgets:
// the position wizards show the rows.
namespace PositionCopy {

enum class Kind { Education, Skills };
inline constexpr int SkillCounter = 306, PositionSkillCounter = 312, PositionEducationCounter = 897;

// The review modes: "E"/"PE" education, "S"/"PS" skills, to employees or to positions.
QString modeOf(Kind kind, bool toPositions);

// Step 1's choices.
struct Options
{
    bool notPresent = true;
    bool higher = false;
    bool autoEnter = false;
};
// The auto-enter panels' values; an empty one is not entered.
struct EducationValues
{
    QDate start, finish, expiry, achieve;
    QString level;
    bool attended = false;
};
struct SkillValues
{
    QDate achieved;
    QString method;
    QDate review;
    qint64 reviewer = 0;
};

// The fields of memSkillItemPick under the mode's names.
void defineSkillItems(Engine::MemTable &items, const QString &mode);

// An item of the source position with its tick on step 2.
struct Item
{
    qint64 code = 0;
    bool ticked = false;
};
// What an item list holds: each code of the selector's rows with its tick.
QList<Item> itemsOf(Engine::DataSet &selector, const QString &codePrefix);

// The employees of holdings (PositionStaff codes, by their contact), and positions, in the
// order given; a code not found is left out.
QList<EducationBulk::Employee> employeesOfHoldings(Engine::Database &database, const QList<qint64> &holdings);
QList<EducationBulk::Employee> positionsOf(Engine::Database &database, const QList<qint64> &positions);

// One review row per item of the source position and target, as the options say. The number
// of rows.
int BuildEducItems(Engine::MemTable &items, Engine::Database &database, const QString &mode, const QList<Item> &source,
                   const QList<EducationBulk::Employee> &targets, const Options &options,
                   const EducationValues &values);
int BuildSkillItems(Engine::MemTable &items, Engine::Database &database, const QString &mode, const QList<Item> &source,
                    const QList<EducationBulk::Employee> &targets, const Options &options, const SkillValues &values);

// The auto-enter values into the current review row (posted by the caller).
void ApplyEducAutoEnter(Engine::DataSet &items, const EducationValues &values);
void ApplySkillAutoEnter(Engine::DataSet &items, const SkillValues &values);

// Where the ticked rows go: Education, PositionEducation, Skill or PositionSkill, and what the
// key draw needs.
struct Cursors
{
    Engine::Database &database;
    Engine::DataSet &target;
    Engine::Table &checkKey;
    Engine::DataSet &counters;
};
// Writes the ticked rows in one transaction, new rows' codes drawn first; an update whose
// stored row has gone is passed over. On an update an empty achieve date, method, review date
// or reviewer keeps the held value. The number of rows written.
int commitItems(const Cursors &cursors, Engine::MemTable &items, const QString &mode);

// The result: n + " entries have been created or modified. Please exit now." (skills: the
// singular " entry has ..." for one).
QString resultText(Kind kind, int count);

// The quick run's confirmation: its three lines.
struct QuickText
{
    QString first, second, third;
};
QuickText quickRunText(Kind kind, int count, const QString &name, bool autoEnter);

} // namespace PositionCopy
