/*
 * Keeps copies of staff names in step: a changed name part goes into the staff row's full name and
 * initials, into the matching contact, and into the holder names of the positions the person
 * actively holds. BuildFullName drives this; it writes contacts through SetCodeField and positions
 * through UpdateIncumbents. The staff row is left in edit, while contacts and positions are posted
 * here. A position's holder codes and names are two ';' lists matched by place.
 */
#include "CustomDataShare.h"

#include "RuleSupport.h"

#include "shared/NameFormat.h"

#include "engine/DataSet.h"

namespace CustomDataShare {

namespace {

const QString codesField = QStringLiteral("IncumbentCodesCurrent");
const QString namesField = QStringLiteral("IncumbentNamesCurrent");

// A ';' list in which every item is followed by ';': an empty trailing item is no item.
QStringList listItems(const QString &text)
{
    // "12;15;" splits into "12", "15" and an empty item, which is dropped. Empty text splits into
    // one empty item, so last() has something to read and the result is an empty list.
    QStringList items = text.split(u';');
    if (items.last().isEmpty())
        items.removeLast();
    return items;
}

QString listText(const QStringList &items)
{
    QString text;
    for (const QString &item : items)
        text += item + u';';
    return text;
}

bool isNameWithInitials(const QString &fieldName)
{
    return fieldName.compare(QLatin1String("FirstName"), Qt::CaseInsensitive) == 0
           || fieldName.compare(QLatin1String("OtherNames"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Posts the table's current row, even when the edit was already open before the call. A row whose
// Code is zero or less is left untouched.
void SetCodeField(Engine::DataSet &table, const QString &fieldName, const QVariant &value)
{
    if (table.fieldByName(QStringLiteral("Code"))->asInteger() <= 0)
        return;
    Engine::Field *field = table.fieldByName(fieldName);
    RuleSupport::beginEdit(table);
    field->setValue(value);
    table.post();
}

// Mode A adds the holder unless the code is listed, D removes it and M renames it; another mode
// returns before the edit. With codes "12;15;" and names "Ann;Bob;", D for 12 leaves "15;" and
// "Bob;". The edit is not posted here.
void UpdateIncumbents(const QString &mode, Engine::DataSet &positions, qint64 positionStaffCode,
                      const QString &holderName)
{
    if (mode != QLatin1String("A") && mode != QLatin1String("D") && mode != QLatin1String("M"))
        return;
    Engine::Field *codesList = positions.fieldByName(codesField);
    Engine::Field *namesList = positions.fieldByName(namesField);
    QStringList codes = listItems(codesList->asString());
    QStringList names = listItems(namesList->asString());
    RuleSupport::beginEdit(positions);

    const QString code = QString::number(positionStaffCode);
    const qsizetype at = codes.indexOf(code);
    if (mode == QLatin1String("A")) {
        if (at < 0) {
            codes << code;
            names << holderName;
        }
    } else if (mode == QLatin1String("D")) {
        if (at >= 0) {
            codes.removeAt(at);
            // The names list may be shorter than the codes list, so the place is checked before
            // use.
            if (at < names.size())
                names.removeAt(at);
        }
    } else if (at >= 0 && at < names.size()) {
        names[at] = holderName;
    }
    codesList->setAsString(listText(codes));
    namesList->setAsString(listText(names));
}

void BuildFullName(Engine::Field &changed, Engine::DataSet &contacts, Engine::DataSet &positionStaff,
                   Engine::DataSet &positions)
{
    Engine::DataSet &staff = *changed.dataSet();
    const QList<Engine::Field *> parts = RuleSupport::requireFields(
        staff, {QStringLiteral("Surname"), QStringLiteral("FirstName"), QStringLiteral("Title"),
                QStringLiteral("OtherNames"), QStringLiteral("FullName"), QStringLiteral("Initials"),
                QStringLiteral("ContactCode")});
    // Called only for its exception: the returned fields are not used.
    RuleSupport::requireFields(positionStaff, {QStringLiteral("Code"), QStringLiteral("PositionCode"),
                                               QStringLiteral("ContactCode"), QStringLiteral("Active")});
    RuleSupport::requireFields(positions, {QStringLiteral("Code"), codesField, namesField});

    RuleSupport::beginEdit(staff);
    const QString fullName = TovrinCommonShare::JoinNameParts(parts[0]->asString(), parts[1]->asString(),
                                                              parts[2]->asString());
    parts[4]->setAsString(fullName);
    if (isNameWithInitials(changed.fieldName()))
        parts[5]->setAsString(TovrinCommonShare::FirstLetterOfWord(parts[1]->asString().trimmed() + u' '
                                                                   + parts[3]->asString().trimmed()));

    const qint64 contactCode = parts[6]->asInteger();
    if (contacts.locate(QStringLiteral("Code"), contactCode))
        SetCodeField(contacts, changed.fieldName(), changed.value());

    // The holdings are read first and the filter put back before the positions are written.
    QList<QVariantList> holdings;
    {
        RuleSupport::ScopedFilter active(positionStaff, QStringLiteral("((ContactCode = %1) and (Active = True))")
                                                            .arg(contactCode));
        holdings = RuleSupport::readRows(positionStaff, {QStringLiteral("Code"), QStringLiteral("PositionCode")});
    }
    for (const QVariantList &holding : holdings) {
        if (!positions.locate(QStringLiteral("Code"), holding.at(1)))
            continue;
        // Only an edit begun in this pass is cancelled on failure. The state is read before
        // UpdateIncumbents because that call begins the edit.
        const bool began = !positions.isEditing();
        try {
            UpdateIncumbents(QStringLiteral("M"), positions, holding.at(0).toLongLong(), fullName);
            positions.post();
        } catch (...) {
            if (began && positions.isEditing())
                positions.cancel();
            throw;
        }
    }
}

} // namespace CustomDataShare
