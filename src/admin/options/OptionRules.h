#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace Engine {
class Database;
class DataSet;
} // namespace Engine
namespace WebLogins {
struct Cursors;
}

// The rules of the option pages that need no widget: case numbering, the web logins made at
// once, the chained leave boxes, the location level list and the e-mail switch.
namespace Admin::OptionRules {

// Case numbering of hazards (kind 6) and incidents (kind 7).
struct CaseNumbering
{
    int recordKind;
    int counterRow;        // the table-code row holding the last code given out
    const char *autoKey;   // "Auto Number Case ID?"
    const char *prefixKey; // "Prefix With"
    const char *table;     // where the case codes are
};
const CaseNumbering &caseNumbering(int recordKind);

// The number after the counter's last code (its digits plus one).
qint64 StartingNumber(Engine::DataSet &codes, const CaseNumbering &numbering);
// The page's numbering as one text: start;1 or 0;prefix.
QString NumberingState(qint64 start, bool autoNumber, const QString &prefix);
// The number of the greatest case code that begins with the prefix (codes not above "999999"
// when there is none); 0 when there is no such code. The prefix is bound, never spliced.
qint64 LastCaseNumber(Engine::Database &database, const CaseNumbering &numbering, const QString &prefix);
QString LastCaseCode(Engine::Database &database, const CaseNumbering &numbering, const QString &prefix);
// The counter text for a start: the prefix and the last six digits of start - 1 (not below 0).
QString CounterText(const QString &prefix, qint64 start);
// Writes the counter for a start, under the row's lock in one transaction. A start at or below
// the greatest code already given out with that prefix would issue it again: refused with an
// Engine::ConstraintError naming that code, nothing written.
void StoreCounter(Engine::DataSet &codes, Engine::Database &cases, const CaseNumbering &numbering,
                  const QString &prefix, qint64 start);

// "Create Users Now ": a login for every employee not terminated and without one. Only the
// logins saved are counted; each employee whose login failed is listed with the reason.
struct LoginsMade
{
    int created = 0;
    QStringList failures;
};
LoginsMade CreateMissingWebLogins(const WebLogins::Cursors &cursors, Engine::Database &staffDatabase);
// " login was created" / " logins were created" after the count.
QString LoginsCreatedText(int count);

// The leave boxes of the Biographical page: each rule runs when its box's tick changes, by the
// user, by another rule or by the filling, so rules follow one another.
class LeaveBoxes
{
public:
    virtual ~LeaveBoxes() = default;
    virtual bool checked(const QString &box) const = 0;
    virtual void setChecked(const QString &box, bool checked) = 0; // runs the box's rule when it changes
    virtual void setEnabled(const QString &control, bool enabled) = 0;
    virtual void clearText(const QString &control) = 0;
};
// The rule of one box (nothing for a box without one).
void ApplyLeaveRule(LeaveBoxes &boxes, const QString &box);
// Every box that has a rule, in page order.
QStringList LeaveRuleBoxes();

// Ten trimmed level descriptions joined by ";" (always nine separators).
QString LocationList(const std::array<QString, 10> &descriptions);

// E-mail functions are offered when alerts are on and the user has 556 but not 557.
bool EmailFunctionsAllowed(bool emailActive);

} // namespace Admin::OptionRules
