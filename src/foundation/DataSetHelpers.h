#pragma once

#include "engine/Types.h"
#include "shared/DataSetShare.h"

#include <QString>
#include <QVariantList>

namespace Engine {
class DataSet;
}

// Small dataset routines of the data modules, screens and reports. Failures are reported through
// CallError under the routine's name and give the stated neutral value; the dataset stays open.
namespace TovrinCommon {

using TovrinCommonShare::OpenOrRefresh;

// Integer, word, auto-increment, float, currency and BCD fields.
bool isNumberType(Engine::FieldType type);

// Opens or refreshes the dataset; a missing one or a failure is reported, and the caller goes on.
void CheckTableOpen(Engine::DataSet *dataSet);

// Whether a row with the key values (exact, case-sensitive) exists; the cursor stays where it was
// (a closed table is opened and stays on the row found).
bool DBEntryFound(Engine::DataSet &table, const QString &keyFields, const QVariantList &keyValues);

// "Save": hands back the table's filter text and flag through the arguments and sets the text
// passed in as the filter, switched on; "Load": puts text and flag back. False on failure, with
// the table's filter as it was.
bool FilterTable(QString &filterText, bool &filtered, Engine::DataSet &table, const QString &mode);

// Sets a filter for as long as it lives and puts the dataset's own filter, flag and case
// option back on every path out; leaving through an exception cancels a pending edit.
class ScopedFilter
{
public:
    ScopedFilter(Engine::DataSet &dataSet, const QString &filter);
    ~ScopedFilter();
    ScopedFilter(const ScopedFilter &) = delete;
    ScopedFilter &operator=(const ScopedFilter &) = delete;

private:
    Engine::DataSet &m_dataSet;
    QString m_filter;
    bool m_filtered;
    bool m_caseInsensitive;
    int m_unwinding;
};

// The number of rows whose key field holds one of the ';' values (read as the field's type: text
// quoted, numbers and dates checked; anything else is an error naming it). Mode "Delete" deletes
// them in one transaction and returns the number deleted (0 when the delete failed and was rolled
// back). The dataset's filter is restored and, unless deleting, its position.
int AssociatedRecordCount(const QString &keyValues, const QString &keyField, Engine::DataSet &dataSet,
                          const QString &mode);

// Copies the source's current record into the target, keyed on the first field (or the first
// two), the other fields by name. A source field the target lacks, a found row not to be edited
// or a failed post give false.
bool CopyRecord(Engine::DataSet &source, Engine::DataSet &target, bool editWhenFound, bool singleKeyField);

// "<value> is not in table" / "Do you wish to add it to table?": 6 Yes, 7 No.
int NotInListDialog(const QString &value);
// The delete confirmation with the two texts: the button pressed (2 on failure).
int DeletePrompt(const QString &firstText, const QString &secondText);

} // namespace TovrinCommon
