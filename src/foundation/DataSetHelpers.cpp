/*
 * Searches, filters, counts, deletes and copies rows of datasets the caller owns, and asks two
 * confirmation questions. The longest path is AssociatedRecordCount: keyFilter and filterLiteral
 * turn a key list into a filter text, ScopedFilter puts it on the dataset, and the rows shown are
 * then counted or passed to deleteShownRows. Cursor, filter text and flags are state shared with
 * the caller, so searching, counting and filtering note them first and put them back afterwards.
 * Errors end here as a report or a neutral return value, so callers test results instead of
 * catching.
 */
#include "DataSetHelpers.h"

#include "ErrorReport.h"
#include "MessageDialog.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "shared/TextLists.h"

#include <QDate>

#include <exception>

namespace TovrinCommon {

using Engine::FieldType;

bool isNumberType(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: return true;
    default: return false;
    }
}

namespace {

// One value of a key list as a literal of the filter language for the field.
QString filterLiteral(const Engine::Field &field, const QString &value)
{
    const FieldType type = field.dataType();
    // Quotes inside the text are doubled so that they don't end the literal: O'Brien becomes
    // 'O''Brien'. Text keeps its outer spaces, while numbers and dates are trimmed first.
    if (Engine::isTextType(type))
        return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    const QString text = value.trimmed();
    if (isNumberType(type)) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        // Seventeen significant digits are enough to bring back the same double, so the comparison
        // loses nothing: " 12 " gives 12 and 0.1 gives 0.10000000000000001.
        if (ok)
            return QString::number(number, 'g', 17);
    } else if (type == FieldType::Date || type == FieldType::DateTime) {
        // The ISO form is tried first, then the short date format in force. With dd/MM/yyyy,
        // "03/04/2024" fails as ISO, is read as 3 April and goes into the filter as '2024-04-03'.
        const QDate date = QDate::fromString(text, Qt::ISODate).isValid()
                               ? QDate::fromString(text, Qt::ISODate)
                               : QDate::fromString(text, Engine::dateFormats().shortDate);
        if (date.isValid())
            return QLatin1Char('\'') + date.toString(Qt::ISODate) + QLatin1Char('\'');
    }
    // Reached by a number or date that can't be read, and by field types that are neither text,
    // number, Date nor DateTime. Throwing keeps a bad value from quietly matching no rows.
    throw Engine::ConversionError(QStringLiteral("'%1' is not a value of field %2 of %3")
                                      .arg(value, field.fieldName(), field.dataSet()->description()));
}

// Words are numbered from 1. For a numeric field Code, "3;7" gives "(Code = 3) or (Code = 7)"; a
// list without words gives an empty text, which the caller must not use as a filter.
QString keyFilter(const QString &keyValues, const Engine::Field &field)
{
    const QString delimiter = QStringLiteral(";");
    QStringList terms;
    const int count = TovrinCommonShare::WordCount(keyValues, delimiter);
    for (int i = 1; i <= count; ++i) {
        const QString value = TovrinCommonShare::ExtractWordN(i, keyValues, delimiter);
        // The two-argument arg() fills both places in one pass, so a "%1" inside a value is left
        // as it is.
        terms << QStringLiteral("(%1 = %2)").arg(field.fieldName(), filterLiteral(field, value));
    }
    return terms.join(QStringLiteral(" or "));
}

void ensureOpen(Engine::DataSet &dataSet)
{
    if (!dataSet.isActive())
        dataSet.open();
}

// Deletes every row the dataset shows, in one transaction where it is a stored table; returns
// the number deleted. A failure rolls back (nothing is deleted) and is reported.
int deleteShownRows(Engine::DataSet &dataSet)
{
    auto *table = dynamic_cast<Engine::Table *>(&dataSet);
    Engine::Database *database = table ? table->database() : nullptr;
    // A transaction that is already running belongs to the caller: the deletes join it, and
    // committing or rolling back is left to that caller.
    const bool ownTransaction = database && !database->inTransaction();
    int deleted = 0;
    try {
        // The rows are found once under the filter and then visited by position: stepping to the
        // next row after each delete would run the whole key filter again.
        const QList<Engine::RowValues> rows = dataSet.rowsAt(1, dataSet.recordCount());
        if (ownTransaction)
            database->startTransaction();
        // The bookmarks are in hand, so the filter is no longer needed. The ScopedFilter in
        // AssociatedRecordCount puts the caller's own flag back later.
        dataSet.setFiltered(false);
        for (const Engine::RowValues &row : rows) {
            dataSet.gotoBookmark(row.bookmark);
            dataSet.deleteRecord();
            ++deleted;
        }
        if (ownTransaction)
            database->commit();
    } catch (...) {
        const QString message = exceptionMessage(std::current_exception());
        if (ownTransaction) {
            // A failing rollback or refresh is swallowed, so the report below names the first
            // error. The count drops to 0 once the rollback has succeeded, and the refresh makes
            // the dataset show the restored rows again.
            try {
                database->rollback();
                deleted = 0;
                dataSet.refresh();
            } catch (...) {
            }
        }
        CallError(routineErrorText(QStringLiteral("TovrinCommon.AssociatedRecordCount"), message));
    }
    return deleted;
}

} // namespace

// No exception from opening or refreshing leaves here, so a return doesn't prove that the dataset
// is open. DBEntryFound therefore goes on to search inside its own Guarded block.
void CheckTableOpen(Engine::DataSet *dataSet)
{
    if (!dataSet) {
        CallError(QStringLiteral("(PRG) TovrinCommon.CheckTableOpen\r\rDataset is nil"));
        return;
    }
    try {
        OpenOrRefresh(*dataSet);
    } catch (...) {
        CallError(QStringLiteral("(PRG) TovrinCommon.CheckTableOpen\r\r") + exceptionMessage(std::current_exception())
                  + QLatin1Char('\r') + dataSet->name());
    }
}

bool DBEntryFound(Engine::DataSet &table, const QString &keyFields, const QVariantList &keyValues)
{
    bool found = false;
    Guarded(QStringLiteral("TovrinCommon.DBEntryFound"), [&] {
        // The place is noted before CheckTableOpen, which may move the cursor. A closed table has
        // no place to return to and gets an empty bookmark.
        const Engine::Bookmark place = table.isActive() ? table.bookmark() : Engine::Bookmark();
        CheckTableOpen(&table);
        found = table.locate(keyFields, keyValues);
        try {
            if (table.bookmarkValid(place))
                table.gotoBookmark(place);
        } catch (...) {
            // The row may have gone meanwhile: the cursor then stays where the search left it.
        }
    });
    return found;
}

// "Save" and "Load" work as a pair on the same two variables. If the table has "A = 1" switched on
// and "B = 2" is saved, the variables come back as "A = 1" and true, ready to be passed to "Load".
// Any other mode leaves the table alone.
bool FilterTable(QString &filterText, bool &filtered, Engine::DataSet &table, const QString &mode)
{
    return Guarded(QStringLiteral("TovrinCommon.FilterTable"), [&] {
        if (mode == QLatin1String("Save")) {
            ensureOpen(table);
            const QString wanted = filterText;
            const QString previousText = table.filter();
            const bool previousFlag = table.isFiltered();
            try {
                table.setFilter(wanted);
                table.setFiltered(true);
            } catch (...) {
                table.setFiltered(previousFlag);
                table.setFilter(previousText);
                throw;
            }
            // The arguments are overwritten after both setters have succeeded, so a failed "Save"
            // leaves the caller's values untouched.
            filterText = previousText;
            filtered = previousFlag;
        } else if (mode == QLatin1String("Load")) {
            // Filtering is off while the text changes, so the saved text takes effect together
            // with its saved flag.
            table.setFiltered(false);
            table.setFilter(filterText);
            table.setFiltered(filtered);
        }
    });
}

// The old state is read in the initialisers, before the body changes it. The number of exceptions
// in flight is kept too: an object created while one is already unwinding starts at 1, and the
// destructor takes a later 1 as a normal exit and 2 as an error.
ScopedFilter::ScopedFilter(Engine::DataSet &dataSet, const QString &filter)
    : m_dataSet(dataSet)
    , m_filter(dataSet.filter())
    , m_filtered(dataSet.isFiltered())
    , m_caseInsensitive(dataSet.filterCaseInsensitive())
    , m_unwinding(std::uncaught_exceptions())
{
    m_dataSet.setFilter(filter);
    m_dataSet.setFiltered(true);
}

ScopedFilter::~ScopedFilter()
{
    try {
        // Leaving through an error drops a half-made row; a normal exit posts it as navigation would.
        if (std::uncaught_exceptions() > m_unwinding && m_dataSet.isEditing())
            m_dataSet.cancel();
        // Filtering stays off until the case option and text are back, so the old flag is applied
        // last to a complete filter. An exception must not leave a destructor, as that would end
        // the program, so it is reported instead.
        m_dataSet.setFiltered(false);
        m_dataSet.setFilterCaseInsensitive(m_caseInsensitive);
        m_dataSet.setFilter(m_filter);
        m_dataSet.setFiltered(m_filtered);
    } catch (...) {
        CallError(routineErrorText(QStringLiteral("TovrinCommon.ScopedFilter"),
                                   exceptionMessage(std::current_exception())));
    }
}

int AssociatedRecordCount(const QString &keyValues, const QString &keyField, Engine::DataSet &dataSet,
                          const QString &mode)
{
    int count = 0;
    Guarded(QStringLiteral("TovrinCommon.AssociatedRecordCount"), [&] {
        ensureOpen(dataSet);
        // Built before the dataset's filter is touched: an unreadable key value throws here and
        // the count stays 0.
        const QString filter = keyFilter(keyValues, *dataSet.fieldByName(keyField));
        if (filter.isEmpty())
            return;
        const Engine::Bookmark place = dataSet.bookmark();
        const bool deleting = mode == QLatin1String("Delete");
        {
            // The inner block ends the filter before the cursor is moved back, since the row the
            // caller stood on need not be among the filtered ones.
            ScopedFilter linked(dataSet, filter);
            count = dataSet.recordCount();
            if (deleting)
                count = deleteShownRows(dataSet);
        }
        if (!deleting) {
            try {
                if (dataSet.bookmarkValid(place))
                    dataSet.gotoBookmark(place);
            } catch (...) {
            }
        }
    });
    return count;
}

// All Data fields are paired by name before the target is changed, so a missing field returns
// false with the target untouched. Keys are taken by position, which makes the source's field
// order matter. Failures come back as false without a report.
bool CopyRecord(Engine::DataSet &source, Engine::DataSet &target, bool editWhenFound, bool singleKeyField)
{
    try {
        const int keyCount = singleKeyField ? 1 : 2;
        QList<Engine::Field *> sourceFields;
        QList<Engine::Field *> targetFields;
        for (int i = 0; i < source.fieldCount(); ++i) {
            Engine::Field *field = source.field(i);
            // Calculated and lookup fields are skipped; they take no part in the key count either.
            if (field->fieldKind() != Engine::FieldKind::Data)
                continue;
            Engine::Field *match = target.findField(field->fieldName());
            if (!match)
                return false;
            sourceFields << field;
            targetFields << match;
        }
        if (sourceFields.size() < keyCount)
            return false;

        QStringList keyNames;
        QVariantList keyValues;
        for (int k = 0; k < keyCount; ++k) {
            keyNames << sourceFields.at(k)->fieldName();
            keyValues << sourceFields.at(k)->value();
        }
        if (!target.locate(keyNames.join(QLatin1Char(';')), keyValues)) {
            target.append();
            // A new row needs its keys set here; a found row already matches them, so the copy
            // loop below starts after the keys in both cases.
            for (int k = 0; k < keyCount; ++k)
                targetFields.at(k)->setValue(keyValues.at(k));
        } else if (editWhenFound) {
            target.edit();
        } else {
            return false;
        }
        try {
            for (qsizetype i = keyCount; i < sourceFields.size(); ++i)
                targetFields.at(i)->setValue(sourceFields.at(i)->value());
            target.post();
        } catch (...) {
            // Takes the target out of edit or insert state, so that a half-filled row isn't posted
            // by a later move.
            target.cancel();
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

int NotInListDialog(const QString &value)
{
    try {
        QVariant entry;
        return DisplayDialog(0, value + QStringLiteral(" is not in table"), QString(),
                             QStringLiteral("Do you wish to add it to table?"), QString(), false, entry);
    } catch (...) {
        CallError(QStringLiteral("(PRG) CommonDataShare.NotInListDialog\r\r") + exceptionMessage(std::current_exception()));
        // A failed dialog counts as No, so AddTableCodeEntry adds nothing without the user's
        // consent.
        return 7;
    }
}

int DeletePrompt(const QString &firstText, const QString &secondText)
{
    try {
        QVariant entry;
        return DisplayDialog(7, QString(), firstText, secondText, QString(), false, entry);
    } catch (...) {
        CallError(routineErrorText(QStringLiteral("TovrinCommon.DeletePrompt"), exceptionMessage(std::current_exception())));
        return 2;
    }
}

} // namespace TovrinCommon
