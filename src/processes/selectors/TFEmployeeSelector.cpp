/*
 * Lists the staff in a tick list, ticks those highlighted in another grid, and hands the ticked
 * codes on as text, as numbers or through a memory table. RetrieveSelectedStaff must fill before
 * it sets the starting ticks, since a fill clears them, and it places the grid on the page last.
 * Later tick changes reach the wizard through the handlers set in the constructor. The query
 * passed in is only borrowed: its earlier SQL is lost, and its text is empty when the work is
 * done.
 */
#include "TFEmployeeSelector.h"

#include "processes/wizard/WizardNavigator.h"

#include "engine/Query.h"
#include "platform/UiServices.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"

namespace {

// The most codes bound in one insert.
constexpr int CodesPerInsert = 250;
const QString KeyField = QStringLiteral("Code");

// Restores the cursor whatever happens.
class BusyGuard
{
public:
    BusyGuard() { UiServices::instance().setBusy(true); }
    ~BusyGuard() { UiServices::instance().setBusy(false); }
};

void runScript(Engine::Query &query, const QString &sql)
{
    query.setSql(sql);
    query.execSql();
    query.setSql(QString());
}

} // namespace

QList<qint64> gridKeys(Toolkit::DataGrid *grid, bool selected, bool currentWhenNone)
{
    QList<qint64> keys;
    Toolkit::DataSetModel *model = grid ? grid->model() : nullptr;
    Engine::DataSet *set = model ? model->dataSet() : nullptr;
    if (!set || set->isEmpty() || !set->findField(KeyField))
        return keys;
    const int keyIndex = set->fieldByName(KeyField)->index();
    if (selected)
        for (int row : grid->selectedRows())
            keys << model->fetcher().value(row, keyIndex).toLongLong();
    // With selected false the list is still empty here, so currentWhenNone alone yields the
    // current row.
    if (keys.isEmpty() && currentWhenNone)
        keys << set->fieldByName(KeyField)->asInteger();
    return keys;
}

TFEmployeeSelector::TFEmployeeSelector(WizardNavigator *wizard)
    : m_wizard(wizard)
    , m_list(QStringLiteral("memStaffSelector"), QStringLiteral("StaffCode"), QStringLiteral("StaffName"), true)
{
    // Without a wizard both handlers stay unset and ticks notify nobody. With one, the handlers
    // keep the bare pointer, so the wizard must live as long as ticks can change.
    if (!wizard)
        return;
    m_list.tickChanged = [wizard] { wizard->ResetLaterWizardPages(); };
    m_list.tickColumnClicked = [wizard] {
        if (!wizard->nextVisible())
            wizard->setNextVisible(true);
    };
}

void TFEmployeeSelector::Execute()
{
    gridEmployeeList(); // made with the main window's list handlers (SelectionList::grid)
}

void TFEmployeeSelector::RetrieveSelectedStaff(const QString &mode, Toolkit::DataGrid *sourceGrid, QWidget *page,
                                               Engine::Query &query)
{
    // Locals are destroyed in reverse order, so on every way out the query is closed and cleared
    // first and the busy cursor ends after it.
    BusyGuard busy;
    struct QueryReset
    {
        Engine::Query &query;
        ~QueryReset()
        {
            query.close();
            query.setSql(QString());
        }
    } reset{query};
    // A filter left on the borrowed query would keep employees out of the list.
    query.setFiltered(false);
    query.setFilter(QString());
    query.setSql(StaffSql);
    query.open();
    QList<SelectionList::Item> staff;
    const QList<QVariantList> rows = query.columnValues(
        {query.fieldByName(QStringLiteral("code")), query.fieldByName(QStringLiteral("fullname")),
         query.fieldByName(QStringLiteral("TerminateFlag"))});
    staff.reserve(rows.size());
    for (const QVariantList &row : rows)
        staff.append({row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toBool()});
    m_list.fill(staff);
    {
        // setTick would notify the wizard for each code; under this mark the starting ticks leave
        // the later pages alone.
        SelectionList::Bulk bulk(m_list);
        SetSelection(mode, sourceGrid);
    }
    // setTick leaves the cursor on the last employee found, so the list is put back to its top.
    m_list.table().first();
    m_list.placeOn(page);
}

// Only adds ticks, so the result matches the source grid just when the list was freshly filled.
// Codes the list does not hold are passed over.
void TFEmployeeSelector::SetSelection(const QString &mode, Toolkit::DataGrid *sourceGrid)
{
    const bool many = mode == QLatin1String("M");
    if (!many && mode != QLatin1String("S"))
        return;
    for (qint64 code : gridKeys(sourceGrid, many, true))
        FindEmployeeByCode(code, true);
}

void TFEmployeeSelector::FindEmployeeByCode(qint64 staffCode, bool tick)
{
    m_list.setTick(staffCode, tick);
}

// Runs under a Bulk mark, so the wizard's later pages are not reset by it; the same goes for
// SelectActive.
void TFEmployeeSelector::GridSelect(bool tick)
{
    m_list.tickAll(tick);
}

void TFEmployeeSelector::SelectActive()
{
    Engine::MemTable &table = m_list.table();
    // tickWhere has the cursor on the row being judged, so the field can be read directly and the
    // row number is not needed.
    m_list.tickWhere([&table](int, int column) {
        return !table.fieldByName(QStringLiteral("TerminateFlag") + QString::number(column))->asBoolean();
    });
}

// Appends to codes without clearing what the caller already has there.
void TFEmployeeSelector::BuildEmpList(QStringList &codes)
{
    for (qint64 code : m_list.tickedCodes())
        codes << QString::number(code);
}

QList<qint64> TFEmployeeSelector::tickedStaff()
{
    QList<qint64> staff;
    for (qint64 code : m_list.tickedCodes())
        if (code > 0)
            staff << code;
    return staff;
}

void TFEmployeeSelector::FillMemoryEmp(Engine::Query &query)
{
    // Made anew on each call, so codes from an earlier run do not linger. With nobody ticked the
    // table still exists, but empty.
    runScript(query, QStringLiteral("drop table if exists memory Emp; create table memory Emp (Code integer);"));
    const QList<qint64> codes = m_list.tickedCodes();
    // Many codes a statement, the statement prepared once and bound again for each batch.
    Engine::Query insert;
    insert.setDatabase(query.database());
    qsizetype prepared = 0;
    for (qsizetype start = 0; start < codes.size(); start += CodesPerInsert) {
        const qsizetype count = qMin<qsizetype>(CodesPerInsert, codes.size() - start);
        // For 600 codes the first batch prepares 250 places, the second reuses them and the last
        // prepares 100.
        if (count != prepared) {
            QStringList values;
            for (qsizetype i = 0; i < count; ++i)
                values << QStringLiteral("(:C") + QString::number(i) + QStringLiteral(")");
            insert.setSql(QStringLiteral("insert into memory Emp values ") + values.join(QStringLiteral(", ")));
            insert.prepare();
            prepared = count;
        }
        // Every place is bound again for each batch; in the second, C0 takes the code at index
        // 250.
        for (qsizetype i = 0; i < count; ++i)
            insert.setParam(QStringLiteral("C") + QString::number(i), codes.at(start + i));
        insert.execSql();
    }
}
