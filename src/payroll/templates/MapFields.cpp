/*
 * Holds a template's field rules in memory: finds them, words them for display and converts their
 * HR field lists from and to text. Loading and saving are passed on to TemplateStore.
 */
#include "MapFields.h"

#include "TemplateStore.h"

#include "engine/Errors.h"

namespace MapFields {

QString TPayrollField::GetMappingText() const
{
    // Without HR fields the text ends after the arrow.
    QString text = Description + QStringLiteral(" --> ");
    for (const THRField &field : HRFields) {
        text += field.Description;
        if (field.Separator != QLatin1String("None"))
            text += field.Separator;
    }
    return text;
}

const TPayrollField *TPayrollFields::FindField(const QString &name, const QString &datasetName) const
{
    // A miss gives -1, which Items answers with null.
    return Items(IndexOfField(name, datasetName));
}

int TPayrollFields::IndexOfField(const QString &name, const QString &datasetName) const
{
    const QString wanted = name.toUpper();
    for (int i = 0; i < Count(); ++i) {
        const TPayrollField &field = *Items(i);
        if (field.Name.toUpper() == wanted && field.DatasetName == datasetName)
            return i;
    }
    return -1;
}

QList<THRField> SplitHRFields(const QString &text, const QString &where)
{
    auto malformed = [&] {
        return Engine::ConversionError(QStringLiteral("%1: the HR fields \"%2\" are not ids joined by braced separators")
                                           .arg(where, text));
    };
    auto idOf = [&](const QString &part) {
        bool ok = false;
        const int id = part.toInt(&ok);
        if (!ok)
            throw malformed();
        return id;
    };
    QList<THRField> fields;
    QString rest = text;
    // Each round takes one id and its separator. "52{SPACE}53" gives 52 with "{SPACE}", then 53
    // without a separator. Empty text gives an empty list; "{SPACE}53" raises, because nothing
    // numeric stands before the brace.
    while (!rest.isEmpty()) {
        THRField field;
        const qsizetype open = rest.indexOf(u'{');
        if (open < 0) {
            field.Id = idOf(rest);
            rest.clear();
        } else {
            const qsizetype close = rest.indexOf(u'}', open);
            if (close < 0)
                throw malformed();
            field.Id = idOf(rest.left(open));
            field.Separator = rest.mid(open, close - open + 1);
            rest = rest.mid(close + 1);
        }
        fields.append(field);
    }
    return fields;
}

// Writes each separator right after its id, braces included, just as SplitHRFields cut it.
QString JoinHRFields(const THRFields &fields)
{
    QString text;
    for (const THRField &field : fields)
        text += QString::number(field.Id) + field.Separator;
    return text;
}

void TTemplate::Load(const QString &id)
{
    // Clearing first is what leaves an unknown id without content. Id is assigned and not cleared,
    // since a caller may pass this template's own Id by reference, and clearing it would empty the
    // argument.
    PayrollFields.Clear();
    Id = id;
    AddressTypes.clear();
    PhoneTypes.clear();
    Name.clear();
    ProgramId.clear();
    TemplateStore::load(*this, resolvedLookups());
}

TTemplate::Lookups TTemplate::resolvedLookups() const
{
    return TemplateStore::liveLookups(lookups);
}

void TTemplate::Save()
{
    TemplateStore::save(*this);
}

} // namespace MapFields
