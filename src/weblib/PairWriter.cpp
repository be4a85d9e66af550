/*
 * Cuts pairs text at '~' into words and each word at '^' into a name and a value, then reads one
 * number out of it or writes the values into an open record. Words whose name holds '*' are not
 * written but gathered by kind. Each gathered entry is pairs text again, so a caller can pass it
 * back through the same two functions.
 */
#include "PairWriter.h"

#include "FieldText.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"

namespace PairWriter {

namespace {

// Empty words are skipped, so a doubled separator shifts nothing.
QStringList words(const QString &pairs)
{
    return pairs.split(QLatin1Char('~'), Qt::SkipEmptyParts);
}

// A second '^' in a word is a value that would shift the pairs: refused, naming the field.
QPair<QString, QString> split(const QString &word)
{
    const int caret = word.indexOf(QLatin1Char('^'));
    // A word without '^' is a bare name with an empty value: GetPairValueInt refuses it as no
    // integer, AssignPairsToTable hands the empty text to the field.
    if (caret < 0)
        return {word, QString()};
    const QString value = word.mid(caret + 1);
    if (value.contains(QLatin1Char('^')))
        throw Engine::ConversionError(QStringLiteral("The value of field '%1' holds the separator '^'").arg(word.left(caret)));
    return {word.left(caret), value};
}

struct Kind
{
    const char *prefix;
    const char *keyField;
    QStringList SubRecords::*list;
};

const Kind Kinds[] = {
    {"Address", "Type", &SubRecords::address},
    {"Phone", "Type", &SubRecords::phone},
    {"Emergency", "Type", &SubRecords::emergency},
    {"IncidentEmployee", "Code", &SubRecords::incidentEmployee},
};

// The key field opens a new entry and other words join the last one, so it must lead its group:
// "Address*Type^1~Address*Street1^X~Address*Type^2" gives "Type^1~Street1^X" and "Type^2". A
// prefix that is in no row of Kinds is dropped.
void collect(const QString &word, SubRecords &subRecords)
{
    const int star = word.indexOf(QLatin1Char('*'));
    const QString prefix = word.left(star);
    const QString rest = word.mid(star + 1);
    for (const Kind &kind : Kinds) {
        if (prefix.compare(QLatin1String(kind.prefix), Qt::CaseInsensitive) != 0)
            continue;
        QStringList &list = subRecords.*kind.list;
        if (list.isEmpty() || split(rest).first.compare(QLatin1String(kind.keyField), Qt::CaseInsensitive) == 0)
            list.append(rest);
        else
            list.last() += QLatin1Char('~') + rest;
        return;
    }
}

} // namespace

qint64 GetPairValueInt(const QString &name, const QString &pairs)
{
    for (const QString &word : words(pairs)) {
        const auto [field, value] = split(word);
        if (field.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const qint64 number = value.trimmed().toLongLong(&ok);
        if (!ok)
            throw Engine::ConversionError(QStringLiteral("Invalid value for field '%1'").arg(name));
        return number;
    }
    // A pair that spells out -1 gives the same answer, so callers cannot tell it from a missing
    // word.
    return -1;
}

void AssignPairsToTable(const QString &keyName, const QString &pairs, Engine::DataSet &table, SubRecords *subRecords)
{
    try {
        for (const QString &word : words(pairs)) {
            const auto [name, value] = split(word);
            if (name.contains(QLatin1Char('*'))) {
                if (subRecords)
                    collect(word, *subRecords);
                continue;
            }
            // The caller has already found or numbered the row by its key, so the key's pair must
            // not overwrite it.
            if (name.compare(keyName, Qt::CaseInsensitive) == 0)
                continue;
            // The '@' fields are offered but never written: they stay empty.
            Engine::Field *field = table.findField(name);
            if (field && field->fieldKind() == Engine::FieldKind::Data)
                FieldText::AssignFieldText(*field, value);
        }
    } catch (...) {
        if (table.isEditing())
            table.cancel();
        throw;
    }
}

} // namespace PairWriter
