/*
 * Turns template ids, lists and table rows into the numbers and texts that the payroll link works
 * with. The data-source creation fills its placeholders with ReplaceInList and packs the
 * attributes with JoinWithNul, while FieldValuesSql builds an INSERT value list field by field
 * through valueItem. The functions keep no state, but ActiveTemplateOfCompany moves the query it
 * is given.
 */
#include "PayrollTexts.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Schema.h"

namespace Custom {

namespace {

struct ProgramIndex
{
    const char *templateId;
    int index;
};

const ProgramIndex programIndexes[] = {
    {"Paveno", 1}, {"Attache", 3}, {"ArrowD", 4}, {"ArrowS", 5}, {"Myob", 6}, {"Payroll", 11},
};

QString quoted(QString text, TextQuotes quotes)
{
    const QString quote = quotes == TextQuotes::Double ? QStringLiteral("\"") : QStringLiteral("'");
    // A quote inside the text is doubled so that it does not end the literal: with single quotes,
    // O'Brien becomes 'O''Brien'.
    return quote + text.replace(quote, quote + quote) + quote;
}

// One field's item, or empty for a type the payroll-link tables do not have.
QString valueItem(const Engine::Field &field, TextQuotes quotes)
{
    using Engine::FieldType;
    // Tested before the null check, so the parameter is written even when the row has no template
    // id.
    if (field.fieldName().compare(QLatin1String("TemplateId"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(":TemplateId");
    if (field.isNull())
        return QStringLiteral("Null");
    switch (field.dataType()) {
    case FieldType::String:
    case FieldType::Memo:
        return quoted(field.asString(), quotes);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return QString::number(field.asInteger());
    case FieldType::Boolean:
        return field.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        // An empty item makes FieldValuesSql leave the field out. An empty string field is not
        // affected, as its item is a pair of quotes.
        return QString();
    }
}

} // namespace

int PayrollProgramIndex(const QString &templateId)
{
    for (const ProgramIndex &entry : programIndexes) {
        if (templateId == QLatin1String(entry.templateId))
            return entry.index;
    }
    return 0;
}

int ActiveTemplateOfCompany(Engine::DataSet &connectionInfo, const QString &companyId)
{
    // A closed query cannot be searched, so it counts as no active setting.
    if (!connectionInfo.isActive()
        || !connectionInfo.locate(QStringLiteral("CompanyId;Active"), QVariantList{companyId, true}))
        return 0;
    return PayrollProgramIndex(connectionInfo.fieldByName(QStringLiteral("TemplateId"))->asString());
}

void ReplaceInList(QStringList &list, const QString &oldText, const QString &newText)
{
    for (QString &line : list)
        line.replace(oldText, newText, Qt::CaseSensitive);
}

QString JoinWithNul(const QStringList &list)
{
    QString text;
    // The last line gets its NUL too: "A" and "B" give four characters, and an empty list gives an
    // empty text.
    for (const QString &line : list)
        text += line + QChar(u'\0');
    return text;
}

QString TableBaseName(const QString &name)
{
    return Engine::tableBaseName(name).section(u'.', 0, 0).toUpper();
}

QString FieldValuesSql(const Engine::DataSet &row, TextQuotes quotes)
{
    QString text;
    for (int i = 0; i < row.fieldCount(); ++i) {
        const QString item = valueItem(*row.field(i), quotes);
        if (!item.isEmpty())
            text += QLatin1Char(' ') + item + QLatin1Char(',');
    }
    // Removes the comma after the last item and keeps the leading blank. With no items the text is
    // empty and nothing is cut.
    text.chop(1);
    return text;
}

} // namespace Custom
