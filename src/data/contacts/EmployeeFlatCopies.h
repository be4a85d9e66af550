#pragma once

// The employees' flat copies of their contacts' business address or phone, written as one set
// after a pass has given many contacts the same business row: the staff rows are read once and
// the changed ones written together by their keys (Posting::RowSetPass), in place of a locate,
// a look-up of the set row and a post of the whole staff row for each employee.
//
// A post of a staff row also adds, for each flat phone it holds, the contact's phone row of that
// type when the set has none (StaffWork::AddFlatPhones, the work cursor's before-post). The
// employees whose post would do that, and those the set write cannot take (a contact named by
// more than one staff row, a work cursor that is filtered or editing), are left to the caller,
// which writes them through the work cursor as before.

#include <QList>
#include <QPair>
#include <QString>

namespace Engine {
class DataSet;
}

namespace ContactAssociations {

struct FlatCopy
{
    QString column; // the staff row's flat column ("PhoneBusiness", "AddressBusiness")
    QString text;   // what it takes: the business row's text, the same for every contact
    bool phone = false;
};

// Writes the copy into the staff rows of the contacts (each with its set of the copy's kind);
// returns the contacts whose staff row the caller still writes through the work cursor. Every
// employed contact comes back where the staff cursor is no stored table.
QList<qint64> writeEmployeeFlats(Engine::DataSet &staff, Engine::DataSet &contacts, Engine::DataSet &phones,
                                 const QList<QPair<qint64, qint64>> &contactSets, const FlatCopy &copy);

} // namespace ContactAssociations
