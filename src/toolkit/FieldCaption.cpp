/*
 * Finds the text to show for a field, falling back step by step until something readable is left.
 * nameInWords is the last resort and works from the name alone; the fieldCaption overloads try the
 * label first, and the one with a dataset also consults the dictionary. That dictionary is either
 * passed in or fetched through a resolver shared by the whole program.
 */
#include "FieldCaption.h"

#include "GridSettings.h"

#include "engine/DataSet.h"
#include "engine/Field.h"

#include <utility>

namespace Toolkit {

namespace {

// Parts of names that read better written out.
struct Abbreviation
{
    const char *part;
    const char *words;
};
const Abbreviation Abbreviations[] = {
    {"Nbr", "No."}, {"Desc", "Description"}, {"Qty", "Quantity"}, {"Amt", "Amount"},
    {"Pct", "Percent"}, {"Avg", "Average"}, {"Hrs", "Hours"}, {"Loc", "Location"},
};

FieldDictionaryResolver &dictionaryResolver()
{
    static FieldDictionaryResolver resolver;
    return resolver;
}

// Compares the whole word, case included: "Desc" is replaced, while "DESC" and "Description" stay
// as they are.
QString writtenOut(const QString &word)
{
    for (const Abbreviation &abbreviation : Abbreviations)
        if (word == QLatin1String(abbreviation.part))
            return QLatin1String(abbreviation.words);
    return word;
}

} // namespace

// Walks the name once, collecting letters and digits in word and closing it at each boundary:
// "BaseQty2" becomes "Base", "Qty", "2" and reads "Base Quantity 2".
QString nameInWords(const QString &fieldName)
{
    QStringList words;
    QString word;
    const auto endWord = [&] {
        // The exchange empties word as it hands it over, ready for the next one; the check above
        // keeps doubled separators from adding empty words.
        if (!word.isEmpty())
            words << writtenOut(std::exchange(word, QString()));
    };
    const QString name = fieldName.startsWith(QLatin1Char('@')) ? fieldName.mid(1) : fieldName;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'_' || c.isSpace()) {
            endWord();
            continue;
        }
        if (!c.isLetterOrNumber()) { // "$", "%", "#"
            endWord();
            // A symbol stands as a word of its own: "Rate%" reads "Rate %".
            words << QString(c);
            continue;
        }
        if (!word.isEmpty()) {
            const QChar before = word.back();
            const bool nextIsLower = i + 1 < name.size() && name.at(i + 1).isLower();
            const bool newWord = (c.isUpper() && (before.isLower() || before.isDigit()))
                || (c.isUpper() && before.isUpper() && nextIsLower) // "FBTAmount": "FBT", "Amount"
                || (c.isDigit() != before.isDigit());
            if (newWord)
                endWord();
        }
        // Only the first letter of the whole name is raised, so "start_date" reads "Start date".
        // It happens before the abbreviation lookup, which lets "qtySold" match "Qty" and read
        // "Quantity Sold".
        word += word.isEmpty() && words.isEmpty() ? c.toUpper() : c;
    }
    endWord();
    return words.join(QLatin1Char(' '));
}

QString fieldCaption(const Engine::Field &field)
{
    const QString label = field.displayLabel();
    // A label equal to the field name counts as no label.
    return label.isEmpty() || label == field.fieldName() ? nameInWords(field.fieldName()) : label;
}

QString fieldCaption(const Engine::DataSet &dataSet, const Engine::Field &field, Engine::DataSet *dictionary)
{
    if (!dictionary)
        dictionary = installedFieldDictionary();
    const bool labelled = field.displayLabel() != field.fieldName();
    QString caption = labelled ? field.displayLabel() : QString();
    if (!dictionary || !dictionary->isActive())
        return labelled ? caption : nameInWords(field.fieldName());
    const QString table = aliasTableName(dataSet, field);
    if (table.isEmpty())
        return labelled ? caption : nameInWords(field.fieldName());
    // Tried before the label is returned, because a user's alias outranks it; the alias found
    // comes back through caption.
    if (fieldAliasesEnabled() && userAliasFieldFound(dictionary, table, field.fieldName(), caption))
        return caption;
    if (labelled)
        return caption;
    // locate puts the dictionary on the matching record, which FieldAlias is then read from; the
    // earlier position is not restored here.
    const QString standard = dictionary->locate(QStringLiteral("TableName;FieldName"), {table, field.fieldName()},
                                                Engine::LocateOption::CaseInsensitive)
        ? dictionary->fieldByName(QStringLiteral("FieldAlias"))->asString()
        : QString();
    return standard.isEmpty() ? nameInWords(field.fieldName()) : standard;
}

void setFieldDictionaryResolver(FieldDictionaryResolver resolver)
{
    dictionaryResolver() = std::move(resolver);
}

Engine::DataSet *installedFieldDictionary()
{
    // The resolver is asked on every call and its answer is not kept, so the dictionary may change
    // or be missing between calls.
    return dictionaryResolver() ? dictionaryResolver()() : nullptr;
}

} // namespace Toolkit
