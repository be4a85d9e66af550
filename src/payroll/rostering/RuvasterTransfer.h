#pragma once

#include "RuvasterDatabase.h"
#include "RuvasterEmployee.h"
#include "TRuvasterTables.h"

#include <QSet>

class TPaylinkTables;
class TPayroll;

// One employee's transfer: everything that asks the user or may be refused comes first, then one
// transaction on the rostering database, then the system's links to what it wrote.
class RuvasterTransfer
{
public:
    RuvasterTransfer(TRuvasterTables::Settings settings, RuvasterDatabase &database, RuvasterDatabase &web,
                     TPayroll &payroll, TPaylinkTables &paylink)
        : m_settings(std::move(settings))
        , m_db(database)
        , m_web(web)
        , m_payroll(payroll)
        , m_paylink(paylink)
    {
    }

    RuvasterEmployee::Records records;

    // The NURSE row's values; false with the message when a mapping is refused, or after the
    // required-entries box.
    bool RuvasterCreateEmployee(QString &message);
    void askSkills();
    // The web user's password, typed or drawn; false with the message when there is none.
    bool choosePassword(QString &message);
    qint64 write();
    void link();
    QString report() const;

    // Reads a table of the system's custom module again when it is shown and not being edited.
    static void refreshShown(const char *name);

private:
    void writeTraining(const RuvasterEmployee::Row &education);
    void writeSkills();
    void RuvasterCompleteEmployee();
    void RuvasterCreateWebUser();
    void RuvasterInsertWebUser(const QString &login, bool enabled);
    void writeAvailabilities();
    RuvasterDatabase &webDatabase() { return m_settings.webDatabase.isEmpty() ? m_db : m_web; }

    TRuvasterTables::Settings m_settings;
    RuvasterDatabase &m_db;
    RuvasterDatabase &m_web;
    TPayroll &m_payroll;
    TPaylinkTables &m_paylink;
    RuvasterDatabase::Values m_nurse;
    QVariant m_photo;
    QString m_password;
    QList<RuvasterEmployee::Skill> m_keptSkills;
    QSet<QString> m_newClasses; // upper-cased classifications to add
    qint64 m_number = 0;
    QList<QPair<qint64, qint64>> m_trainingCodes; // education row, training row
};
