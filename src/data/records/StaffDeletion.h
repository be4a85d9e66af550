#pragma once

// Which contacts go with a deleted employee: the answers of the delete dialog over the employee's
// emergency contacts and spouse.

#include <QList>
#include <QString>

namespace RecordRules {

struct StaffContacts
{
    struct Contact
    {
        qint64 code = 0;
        QString type; // the contact's Type; "HRStaff" for another employee
    };
    QList<Contact> emergency;
    Contact spouse; // code 0: none
};

// The contacts the answers remove, each once: the emergency contacts (never another employee;
// the spouse only when the spouse question is ticked too) and the spouse (unless it is also an
// emergency contact whose removal was not chosen, or another employee). Whether each is still
// used by someone else is the caller's test.
QList<qint64> contactsToRemove(const StaffContacts &contacts, bool removeEmergency, bool removeSpouse);

} // namespace RecordRules
