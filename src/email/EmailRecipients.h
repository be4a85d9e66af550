#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class RecordValues;
namespace Engine {
class DataSet;
}

// Turning the recipient lines of an alert definition into contacts: a direct contact
// ("D"), the person a column of the record names ("I"), that person's managers ("1") and their
// managers ("2"), found through the position tree. A recipient line is kind ^ column ^ source ^
// number; source "S" says that the column holds a staff code.
namespace EmailRecipients {

// The cursors the resolution reads: the holdings, the positions, the staff and the contacts.
struct Tables
{
    Engine::DataSet *positionStaff = nullptr;
    Engine::DataSet *position = nullptr;
    Engine::DataSet *staff = nullptr;
    Engine::DataSet *contact = nullptr;
};

// Three lists aligned by position: contact codes, display names ("<Surname, First>") and
// addresses; a contact that is not found leaves its name and address empty.
struct Recipients
{
    QStringList codes;
    QStringList names;
    QStringList addresses;
};

// A recipient line whose fourth part is not an integer, or a column the record lacks, throws.
Recipients ResolveEmailRecipients(const Tables &tables, const RecordValues &record, const QString &recipientLine);

// The parent positions of the active positions the contact holds, '^'-joined, in table order.
QString GetManagerPositions(const Tables &tables, qint64 contactCode);
// The contacts holding the '^' list of positions actively, '^'-joined.
QString GetPositionHolders(const Tables &tables, const QString &positions);
// The staff row's contact, 0 when there is none.
qint64 StaffToContactCode(const Tables &tables, qint64 staffCode);

// Appends the two manager choices of the alert definition screen's recipient list ("Manager",
// "Manager's Manager") for the staff-code column, and returns -2.
int AddManagerChoices(Engine::DataSet &choices, const QString &staffColumn);

} // namespace EmailRecipients
