/*
 * Turns the text rules of a payroll template into HR values. Codes are translated through
 * comma-separated pairs, one value is cut into several from right to left, and a lookup text is
 * taken apart into its three pieces. The functions keep no state; a fault found in a reference or
 * lookup text is thrown as a ConversionError that names the place, whereas a missing separator
 * merely leaves a result unset.
 */
#include "PayrollValues.h"

#include "engine/Errors.h"

namespace PayrollData {

namespace {

struct Separator
{
    const char *token;
    const char *text;
};

const Separator separators[] = {
    {"{SPACE}", " "}, {"{TAB}", "\t"}, {"{.}", "."}, {"{,}", ","}, {"{'}", "'"}, {"{;}", ";"}, {"{None}", ""},
};

const QString noSeparator = QStringLiteral("{None}");

} // namespace

QString SeparatorText(const QString &token)
{
    for (const Separator &separator : separators) {
        if (token == QLatin1String(separator.token))
            return QString::fromLatin1(separator.text);
    }
    return token;
}

QString ApplyReferenceRule(const QString &rule, const QString &value, const QString &where)
{
    for (const QString &pair : rule.split(u',')) {
        if (pair.trimmed().isEmpty())
            continue;
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            throw Engine::ConversionError(
                QStringLiteral("%1: the reference rule \"%2\" has an entry without \"=\"").arg(where, rule));
        // The code is compared in exact case with the untrimmed value. Entries after a match are
        // not looked at, and only the first "=" divides: "A=B=C" turns A into "B=C".
        if (pair.left(equals).trimmed() == value)
            return pair.mid(equals + 1).trimmed();
    }
    return value;
}

QList<std::optional<QString>> SplitPayrollValue(const QList<SplitField> &fields, const QString &value)
{
    QList<std::optional<QString>> result(fields.size());
    QString rest = value;
    // With the separators "{,}", "{SPACE}" and none, "Oak, Flat 4" gives "4" at the last blank,
    // then "Flat" at the comma, and leaves "Oak" for the first field.
    for (qsizetype k = fields.size() - 1; k >= 0; --k) {
        if (!fields.at(k).hasColumn)
            continue;
        if (k > 0 && !fields.at(k - 1).separator.isEmpty() && fields.at(k).separator != noSeparator) {
            const QString separator = SeparatorText(fields.at(k - 1).separator);
            // A "{None}" separator counts as not found; searching for its empty text would give a
            // position.
            const qsizetype at = separator.isEmpty() ? -1 : rest.lastIndexOf(separator);
            if (at < 0)
                continue;
            result[k] = rest.mid(at + separator.size()).trimmed();
            rest = rest.left(at);
        } else {
            result[k] = rest.trimmed();
        }
    }
    return result;
}

LookupReference ParseLookupReference(const QString &text, const QString &where)
{
    const QStringList parts = text.split(u';');
    LookupReference reference;
    // Any other number of parts leaves the reference empty, so the check below throws for it too.
    if (parts.size() == 3) {
        reference.table = parts.at(0).trimmed();
        for (const QString &column : parts.at(1).split(u',', Qt::SkipEmptyParts))
            reference.keyColumns << column.trimmed();
        reference.resultField = parts.at(2).trimmed();
    }
    if (reference.table.isEmpty() || reference.keyColumns.isEmpty() || reference.resultField.isEmpty())
        throw Engine::ConversionError(
            QStringLiteral("%1: the lookup \"%2\" is not \"table;key columns;result field\"").arg(where, text));
    return reference;
}

} // namespace PayrollData
