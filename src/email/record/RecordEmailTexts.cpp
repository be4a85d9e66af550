/*
 * Builds the e-mail window's message texts and offers small helpers over dataset rows. The flag
 * helpers, copyRow and lockKeyOf work on the row a dataset currently stands on, so the caller
 * positions it first. cursorOver instead opens a separate cursor, which lets writeHistory work on
 * the entries without moving the history grid.
 */
#include "RecordEmailTexts.h"

#include "data/associations/RowSetWriter.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace RecordEmail {

const QString DuplicateEmailMessage = QStringLiteral(
    "Cannot Send the email as it is already beign edited by another user,\r\r see who is editing it and wait for "
    "them to finish and retry again later.");
const QString BlankMergeMessage = QStringLiteral(
    "Merge is blank possibly for the following reasons:\r\rUnderlying record has been deleted\rEmail definition is "
    "filtered for only certain entries");

// With historical 0 and open 2 this asks "Do you wish to delete email header && 2 history items?";
// a historical count above 0 puts the warning first and keeps the same suffix.
QString deleteQuestion(int historical, int open)
{
    QString suffix;
    if (open > 0)
        suffix = QStringLiteral(" && %1 history item").arg(open) + (open > 1 ? QStringLiteral("s") : QString());
    if (historical > 0)
        return QStringLiteral("%1 ").arg(historical)
               + (historical == 1 ? QStringLiteral("entry is ") : QStringLiteral("entries are "))
               + QStringLiteral("historical and cannot be deleted\r\rDo you still wish to delete just the email header")
               + suffix + QLatin1Char('?');
    return QStringLiteral("Do you wish to delete email header") + suffix + QLatin1Char('?');
}

// writeHistory passes the raw lock key when no item matches the held entry.
QString lockMessage(const QString &entryName)
{
    return QStringLiteral("(C50) Cannot modify entry in table ") + entryName
           + QStringLiteral(" because the entry is being edited by another user");
}

bool flagOf(const Engine::DataSet &entries, const char *field)
{
    return entries.fieldByName(QLatin1String(field))->asBoolean();
}

bool isOpenEntry(const Engine::DataSet &entries)
{
    return EntryFlags(entries).open();
}

// Keeps field pointers rather than values, so one object can test row after row as the dataset
// moves, but it must not outlive those fields.
EntryFlags::EntryFlags(const Engine::DataSet &entries)
    : m_flags{entries.fieldByName(QStringLiteral("CancelFlag")), entries.fieldByName(QStringLiteral("OverriddenFlag")),
              entries.fieldByName(QStringLiteral("SuccessFlag"))}
{
}

bool EntryFlags::open() const
{
    return std::none_of(std::begin(m_flags), std::end(m_flags), [](const Engine::Field *flag) { return flag->asBoolean(); });
}

// Cancelled wins when both flags are set; with neither, the returned colour is invalid, which
// isValid() reveals.
QColor entryColour(bool cancelled, bool sent)
{
    if (cancelled)
        return Qt::red;
    if (sent)
        return Qt::darkGreen;
    return QColor();
}

// A column the source lacks keeps its value in the target. Names in except must match exactly,
// case included. Edit and post are left to the caller.
void copyRow(const Engine::DataSet &from, Engine::DataSet &to, const QSet<QString> &except)
{
    for (int index = 0; index < to.fieldCount(); ++index) {
        Engine::Field *field = to.field(index);
        if (field->fieldKind() != Engine::FieldKind::Data || except.contains(field->fieldName()))
            continue;
        if (Engine::Field *source = from.findField(field->fieldName()))
            field->setValue(source->value());
    }
}

QString lockKeyOf(const Engine::DataSet &dataSet)
{
    const QVariant rowId = dataSet.bookmark().rowId;
    return rowId.isValid() ? Associations::lockKeyOf(rowId) : QString();
}

// The reference cast throws std::bad_cast when the dataset is not a Table.
std::unique_ptr<Engine::Table> cursorOver(const Engine::DataSet &like, const QString &filter)
{
    const auto &table = dynamic_cast<const Engine::Table &>(like);
    auto cursor = std::make_unique<Engine::Table>();
    cursor->setDatabase(table.database());
    cursor->setTableName(table.tableName());
    cursor->setFilter(filter);
    cursor->setFiltered(true);
    cursor->open();
    return cursor;
}

} // namespace RecordEmail
