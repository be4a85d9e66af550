/*
 * Builds the warning text for contacts with matching names by running one query and listing the
 * first few full names it returns.
 */
#include "ContactDuplicates.h"

#include "data/dictionary/QueryHelpers.h"
#include "engine/Query.h"
#include "shared/OptionValues.h"

namespace CommonData {

namespace {

constexpr int MostNamesListed = 5;

} // namespace

QString checkContactDuplication(qint64 excludeCode, const QString &surname, const QString &firstName,
                                const QString &databaseName, const QString &sessionName)
{
    if (!OptionValues::boolean(QStringLiteral("genNewContact")))
        return QString();
    // The outer brackets hold both name orders together, because AND binds tighter than OR:
    // without them the Code condition appended below would restrict only the swapped order. Anna
    // Berg is thus also found when stored as first name BERG, surname anna.
    QString sql = QStringLiteral("select Fullname from Contact where (Upper(FirstName) = :FirstName and "
                                 "Upper(Surname) = :Surname or Upper(FirstName) = :Surname and "
                                 "Upper(Surname) = :FirstName)");
    // Upper-cased here because the query compares against Upper() of each column.
    QVariantMap parameters{{QStringLiteral("FirstName"), firstName.toUpper()},
                           {QStringLiteral("Surname"), surname.toUpper()}};
    if (excludeCode > 0) {
        sql += QStringLiteral(" and Code <> :Code");
        parameters.insert(QStringLiteral("Code"), excludeCode);
    }
    std::unique_ptr<Engine::Query> query = openQuery(sql, parameters, true, false, databaseName, sessionName);
    if (query->isEmpty())
        return QString();
    const QString crLf = QStringLiteral("\r\n");
    QString text = QStringLiteral("Similar contacts have found") + crLf;
    // Fullname is the only column selected, hence value 0.
    for (const Engine::RowValues &row : query->rowsAt(1, MostNamesListed))
        text += row.values.value(0).toString() + crLf;
    return text;
}

} // namespace CommonData
