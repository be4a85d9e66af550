#pragma once

#include "data/edits/PendingPosts.h"

#include <QSet>
#include <QString>
#include <QVariant>

namespace Engine {
class DataSet;
}

namespace CustomData {

// The bits of a user's view scope.
namespace ViewBits {
inline constexpr int All = 1;
inline constexpr int Subordinates = 2;
inline constexpr int OwnDetails = 4;
inline constexpr int SecurityLevel = 8;
inline constexpr int Chosen = 16; // chosen locations and areas
} // namespace ViewBits

// The view a restricted user has: the scope bits (1 all, 2 subordinates, 4 own details, 8
// security level, 16 chosen locations and areas), the security level and whether levels below
// it are seen too.
struct ViewScope
{
    int which = 0;
    int level = 0;
    bool below = false;

    // The logged-in user's (ShareState and the log-in values).
    static ViewScope current();
};

// The codes of one column of a visible-code list (memStaff, memPosition ...), read without
// moving it. As many as the list holds.
QSet<qint64> visibleCodes(const Engine::DataSet &list, const QString &column);

// What each record filter accepts, one record at a time.
bool staffVisible(qint64 code, const QVariant &securityLevel, const QSet<qint64> &staff, const ViewScope &scope);
// A record with a null or 0 AreaCode is seen by everyone.
bool areaCodeVisible(const QVariant &areaCode, const QSet<qint64> &areas);

// The same conditions as filter texts, so that the back end takes them and pages and counts stay
// in SQL: "Code" in the set; the staff view with the security level; for the tables with an
// AreaCode (areaField set) the null or 0 areas too. An empty set selects nothing.
QString codeSetFilter(const QString &field, const QSet<qint64> &codes);
QString staffFilter(const QSet<qint64> &staff, const ViewScope &scope);
QString areaFilter(bool hasAreaField, const QSet<qint64> &areas);

// The same limits for statements over several tables, in the SQL dialect, on columns written
// with their alias: which limits a view has, the column in the set ("1 = 0" for an empty set),
// a staff row's level against the view's (a row without a level fails), and the area rule (no
// AreaCode column: the code column).
// The column of codes of a visible-code list ("memStaff": "StaffCode"); empty for another name.
QString listColumn(const QString &list);
bool limitedByList(const ViewScope &scope);
bool limitedByLevel(const ViewScope &scope);
bool limitedByArea(const ViewScope &scope);
QString codeSetSql(const QString &column, const QSet<qint64> &codes);
bool levelVisible(const QVariant &securityLevel, const ViewScope &scope);
QString areaSql(const QString &areaColumn, const QString &codeColumn, const QSet<qint64> &areas);

// Installs a security filter on a dataset, kept apart from any other filter text it has
// (both must pass), and switches filtering on. A later call replaces the dataset's earlier
// security filter (its list may have changed) and keeps the other text.
void applySecurityFilter(Engine::DataSet &dataSet, const QString &securityFilter);
// The security filter installed on the dataset, empty when none.
QString securityFilterOf(const Engine::DataSet &dataSet);
// Sets the dataset's own filter text (the list and tab filters) with its security filter still
// applied; filtering is on when either is set or the dataset has a record-filter callback.
void setFilterKeepingSecurity(Engine::DataSet &dataSet, const QString &filter);
// Drops the dataset's security filter and the rest of its filter text; filtering off.
void clearFilterAndSecurity(Engine::DataSet &dataSet);

// The groups of record filters a restricted view switches on: the staff, position, location and
// contact filters, and the area filters of the area tables and the safety records tied to areas.
enum class SecurityFilterGroup { People = 1, Areas = 2 };

// Switches on the group's filters over the visible-code lists, on every table of the group that
// find reaches; returns how many tables were filtered. Nothing for a view that is not restricted.
int SwitchSecurityFilters(SecurityFilterGroup group, const DataRules::DataSetFinder &find, const ViewScope &scope);
// The same for one table of the groups (its list as find gives it); false when the table is not
// one of them or find reaches it or its list not.
bool SwitchSecurityFilter(const QString &table, const DataRules::DataSetFinder &find, const ViewScope &scope);

} // namespace CustomData
