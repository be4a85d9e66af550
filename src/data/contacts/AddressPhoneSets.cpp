/*
 * Composes address and phone texts and maintains the set rows they come from, each found by the
 * pair Code and Type. The other routines build on one locate, so they leave the dataset positioned
 * on the row they worked with. A row's ParentFlag says that the parent's row applies instead, and
 * the tree walk follows that flag upwards to the row that really counts.
 */
#include "AddressPhoneSets.h"

#include "engine/DataSet.h"

#include <QSet>

namespace CommonData {

namespace {

const QString CodeType = QStringLiteral("Code;Type");
const QString CrLf = QStringLiteral("\r\n");

QString text(const Engine::DataSet &set, const char *field)
{
    return set.fieldByName(QLatin1String(field))->asString();
}

} // namespace

QString composeAddressMemo(const QString &street1, const QString &street2, const QString &suburb,
                           const QString &state, const QString &postCode, const QString &country)
{
    QString memo;
    if (!street1.trimmed().isEmpty())
        memo += street1.trimmed() + CrLf;
    // Blank parts keep their separators: without suburb, state and post code the third line is
    // just four spaces. Only the first street line disappears when blank.
    memo += street2 + CrLf;
    memo += suburb + QLatin1String("  ") + state + QLatin1String("  ") + postCode + CrLf;
    memo += country + CrLf;
    return memo;
}

// Parts are tested for being empty, not blank, and are not trimmed. Without a country code the
// result begins at the bracket, as in "(03) 9555 1234".
QString composePhoneMemo(const QString &countryCode, const QString &areaCode, const QString &number)
{
    QString memo;
    if (!countryCode.isEmpty())
        memo += u'+' + countryCode + u' ';
    if (!areaCode.isEmpty())
        memo += u'(' + areaCode + QLatin1String(") ");
    return memo + number;
}

QString composeAddressMemo(const Engine::DataSet &address)
{
    return composeAddressMemo(text(address, "Street1"), text(address, "Street2"), text(address, "Suburb"),
                              text(address, "State"), text(address, "PostCode"), text(address, "Country"));
}

QString composePhoneMemo(const Engine::DataSet &phone)
{
    return composePhoneMemo(text(phone, "CountryCode"), text(phone, "AreaCode"), text(phone, "Number"));
}

bool locateSetRow(Engine::DataSet &set, qint64 setCode, qint64 type)
{
    return set.locate(CodeType, {setCode, type});
}

void ensureSetRow(Engine::DataSet &set, qint64 setCode, qint64 type)
{
    if (locateSetRow(set, setCode, type))
        return;
    set.append();
    set.fieldByName(QStringLiteral("Code"))->setAsInteger(setCode);
    set.fieldByName(QStringLiteral("Type"))->setAsInteger(type);
    // A row created here starts out as inheriting, so findApplicableSet passes over it to the
    // parent until the flag is cleared.
    set.fieldByName(QStringLiteral("ParentFlag"))->setAsBoolean(true);
    set.post();
}

QString setRowText(Engine::DataSet &set, qint64 setCode, qint64 type, const QString &memoField)
{
    // The refresh comes before the checks, so it happens even when a code is 0.
    set.refresh();
    if (setCode == 0 || type == 0 || !locateSetRow(set, setCode, type))
        return QString();
    const Engine::Field *memo = set.fieldByName(memoField);
    return memo->isNull() ? QString() : memo->asString();
}

void setParentFlag(Engine::DataSet &set, qint64 setCode, qint64 type, bool flag)
{
    if (!locateSetRow(set, setCode, type)) {
        set.append();
        set.fieldByName(QStringLiteral("Code"))->setAsInteger(setCode);
        set.fieldByName(QStringLiteral("Type"))->setAsInteger(type);
        set.post();
    }
    // A dataset that is already being edited is not put into edit again; a row just appended and
    // posted needs it before the flag can be written.
    if (set.state() == Engine::DataSetState::Browse)
        set.edit();
    set.fieldByName(QStringLiteral("ParentFlag"))->setAsBoolean(flag);
    set.post();
}

ApplicableSet findApplicableSet(Engine::DataSet &tree, Engine::DataSet &set, qint64 startCode, qint64 type,
                                const QString &setField)
{
    ApplicableSet result;
    if (setField.compare(QLatin1String("AddressCode"), Qt::CaseInsensitive) != 0
        && setField.compare(QLatin1String("PhoneCode"), Qt::CaseInsensitive) != 0)
        return result;

    qint64 current = startCode;
    QSet<qint64> seen;
    for (;;) {
        if (!tree.locate(QStringLiteral("Code"), current))
            break;
        seen.insert(current);
        result.setCode = tree.fieldByName(setField)->asInteger();
        if (tree.fieldByName(QStringLiteral("Level"))->asInteger() <= 1)
            break;
        // Inheriting takes a set, a type and a row with the flag, so a row that lacks one of these
        // ends the walk as its own owner. Level 1 has ended it above whatever its flag says.
        // Example: 30 is flagged and has parent 20, which is unflagged; the second round stops and
        // returns owner 20 with 20's set code.
        const bool inherits = result.setCode > 0 && type > 0 && locateSetRow(set, result.setCode, type)
                              && set.fieldByName(QStringLiteral("ParentFlag"))->asBoolean();
        if (!inherits)
            break;
        const qint64 parent = tree.fieldByName(QStringLiteral("ParentCode"))->asInteger();
        // Each round adds one code to seen, so the tenth row read is the last.
        if (seen.contains(parent) || seen.size() >= MaxTreeLevels)
            break;
        current = parent;
    }
    result.ownerCode = current;
    return result;
}

} // namespace CommonData
