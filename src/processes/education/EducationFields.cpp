/*
 * Holds the table of education fields a user can choose from and converts between tick lists, Y/N
 * flag strings and field names. Position is the link between them: row i of the table, tick i of a
 * list and character i of a flag string all mean the same field. The loops index the table up to
 * Count, so Count must not exceed its number of rows.
 */
#include "EducationFields.h"

#include <QStringList>

namespace EducationFields {

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid. Moving or inserting a row changes which field an existing flag
// string refers to.
const QList<Choice> &choices()
{
    // caption, label, field, modify-grid column, its old-value column, control, code list, maximum
    static const QList<Choice> table{
        {"Course/Subject", "Course/Subject", "CourseCode", "CourseDescription", "CourseDescriptionOrig",
         Control::Course, 351, 0},
        {"Category", "Category", "Category", "CategoryLookup", "CategoryOrig", Control::CodeList, 354, 0},
        {"Mandatory?", "Mandatory?", "Mandatory", "Mandatory", "MandatoryOrig", Control::Check, 0, 0},
        {"Score", "Score", "Score", "Score", "ScoreOrig", Control::Spin, 0, 999},
        {"Facilitator", "Facilitator", "FacilitatorCode", "FacilitatorDescription", "FacilitatorDescriptionOrig",
         Control::Contact, 0, 0},
        {"Institution", "Institution", "CompanyCode", "CompanyDescription", "CompanyDescriptionOrig",
         Control::Company, 0, 0},
        {"Start", "Start", "StartDate", "StartDate", "StartDateOrig", Control::Date, 0, 0},
        {"Finish", "Finish", "FinishDate", "FinishDate", "FinishDateOrig", Control::Date, 0, 0},
        {"Duration", "Duration", "Duration", "Duration", "DurationOrig", Control::Spin, 0, 1000000},
        {"Dur Type", "Type", "DurationType", "DurationTypeLookup", "DurationTypeOrig", Control::CodeList, 352, 0},
        {"Expiry Date", "Expiry Date", "ExpiryDate", "ExpiryDate", "ExpiryDateOrig", Control::Date, 0, 0},
        {"Cost", "Cost", "Cost", "Cost", "CostOrig", Control::Edit, 0, 0},
        {"Contrib$", "Contribution $ /", "Contrib$", "Contrib$", "Contrib$Orig", Control::Edit, 0, 0},
        {"Contrib%", "%", "Contrib%", "Contrib%", "Contrib%Orig", Control::Edit, 0, 0},
        {"Achieve Date", "Achieve Date", "AchieveDate", "AchieveDate", "AchieveDateOrig", Control::Date, 0, 0},
        {"Achieve Level", "Achieve Level", "AchieveLevel", "AchieveLevelLookup", "AchieveLevelOrig",
         Control::CodeList, 353, 0},
        {"Attended?", "Attended?", "AttendFlag", "AttendFlag", "AttendFlagOrig", Control::Check, 0, 0},
        {"Area", "Area", "AreaCode", "AreaName", "AreaNameOrig", Control::Area, 0, 0},
        {"Location", "Location", "LocationCode", "LocationName", "LocationNameOrig", Control::Location, 0, 0},
        {"Notes", "Notes", "Notes", "Notes", "NotesOrig", Control::RichText, 0, 0},
    };
    return table;
}

// Joins the field names in table order, beginning "CourseCode^Category^Mandatory".
QString fieldList()
{
    QStringList fields;
    for (const Choice &choice : choices())
        fields << QLatin1String(choice.field);
    return fields.join(QLatin1Char('^'));
}

// Matches the field name, not the caption, ignoring case: "startdate" finds the Start row, while
// "Start" gives null. Callers must check for null.
const Choice *find(const QString &field)
{
    for (const Choice &choice : choices())
        if (field.compare(QLatin1String(choice.field), Qt::CaseInsensitive) == 0)
            return &choice;
    return nullptr;
}

// The result is Count characters long whatever the input: missing ticks become N and surplus ones
// are ignored. Ticks true, false, true give "YNY" followed by N for the rest.
QString flagsOf(const QList<bool> &ticks)
{
    QString flags(Count, QLatin1Char('N'));
    for (int i = 0; i < Count && i < ticks.size(); ++i)
        if (ticks.at(i))
            flags[i] = QLatin1Char('Y');
    return flags;
}

// The reverse of flagsOf. Positions past the end of a short or empty string read as unticked, and
// so does any character but a capital Y.
QList<bool> ticksOf(const QString &flags)
{
    QList<bool> ticks;
    for (int i = 0; i < Count; ++i)
        ticks << (i < flags.size() && flags.at(i) == QLatin1Char('Y'));
    return ticks;
}

bool anyTicked(const QString &flags)
{
    return flags.contains(QLatin1Char('Y'));
}

// Names come out in table order: "YNNY" gives CourseCode and Score.
QStringList tickedFields(const QString &flags)
{
    QStringList fields;
    const QList<bool> ticks = ticksOf(flags);
    for (int i = 0; i < Count; ++i)
        if (ticks.at(i))
            fields << QLatin1String(choices().at(i).field);
    return fields;
}

} // namespace EducationFields
