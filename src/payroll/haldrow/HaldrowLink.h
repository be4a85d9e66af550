#pragma once

#include <QDateTime>
#include <QString>

class TPaylinkTables;
class TPayroll;
class TtvnDBISAMTable;
namespace Engine {
class DataSet;
}

// Employees of Haldrow-linked companies followed into their payroll: the staff table's tracking
// hooks, the transfer of one employee and the retry of the failed ones. Each employee goes to
// the gateway of its own company.
class HaldrowLink
{
public:
    enum Mode { Create = 1, Update = 2 };

    explicit HaldrowLink(TPaylinkTables &paylink);

    // Staff rows of a Haldrow company: an insert or a change of any field but Code is marked.
    void PayrollTrackBeforePost(TtvnDBISAMTable &table);
    // The insert queues the creation; a change creates the employee while its creation is queued,
    // else updates it. The marks are cleared.
    void PayrollTrackAfterPost(TtvnDBISAMTable &table);

    // Transfers the staff cursor's current employee. A failure stays queued with its message,
    // shown unless silent; it never reaches the caller and never undoes the staff row.
    void HaldrowEmployeeUpdate(Engine::DataSet &staff, int mode, bool silent);

    // One pass over the queue: failed entries, and creations that waited longer than ten minutes,
    // are transferred again silently; entries of employees that are gone are deleted.
    void PayrollQueueRetry(Engine::DataSet &staff, const QDateTime &now);

    // Whether any company's Haldrow link is switched on.
    bool anyHaldrowCompany() const;

    // The Haldrow user name the company's transfers go as: the company id's option of section
    // "HaldrowUser", "tovrinHR" when unset.
    static QString userOf(const QString &companyId);
    static bool isStaffTable(const TtvnDBISAMTable &table);

    static inline const QString ProgressText = QStringLiteral("Updating Haldrow");

private:
    TPayroll *haldrowPayroll(const QString &companyId) const;
    // What a transfer left: no message on success; a message to keep with the entry, raised unless
    // it was already shown.
    struct Outcome
    {
        QString message;
        bool shown = false;
    };
    Outcome create(Engine::DataSet &staff, TPayroll &payroll, bool silent);
    Outcome update(Engine::DataSet &staff, TPayroll &payroll);
    // The Haldrow id of an employee Haldrow already has, 0 when none of its employees carries the code.
    qint64 existingId(TPayroll &payroll, const QString &code);
    void storeLinkingKey(Engine::DataSet &staff, qint64 id);

    TPaylinkTables &m_paylink;
};
