/*
 * Builds the in-memory employee table of a Haldrow connection. The staff rows' linking keys are
 * gathered first, then the gateway's keys are walked and an employee is fetched when its id is
 * among them. The first usable row decides the columns, later rows are fitted into those, and two
 * fixed type codes are added to each record for its home address and home phone.
 */
#include "TemplateDatasets.h"

#include "payroll/link/Payrolls.h"

#include "data/modules/CustomTables.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"

#include <QSet>
#include <limits>

namespace PayrollData {

namespace {

constexpr int homeAddressType = 101;
constexpr int homePhoneType = 106;
constexpr int haldrowTextSize = 255;

bool hasIdColumn(const HaldrowGateway::Row &row)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (it.key().compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The staff rows' linking keys: Haldrow employees are read only for employees linked to them.
QSet<QString> linkedEmployees()
{
    QSet<QString> keys;
    TCustomTables *custom = TCustomTables::instance();
    if (!custom)
        return keys;
    Engine::DataSet &staff = custom->dataSet(QStringLiteral("TStaff"));
    TovrinCommon::OpenOrRefresh(staff);
    // Compared as text with QString::number(id), hence the trimming: a stored " 417 " matches id
    // 417, while "0417" does not.
    for (const QVariantList &row : staff.columnValues({staff.fieldByName(QStringLiteral("LinkingKey"))}))
        keys.insert(row.value(0).toString().trimmed());
    return keys;
}

// Drops the columns of an earlier load and rebuilds them from one row; loadHaldrowEmployees closes
// the table beforehand, and it is open on return. A key that appears in later rows but not in this
// one gets no column.
void addColumns(Engine::MemTable &rows, const HaldrowGateway::Row &first)
{
    for (const QString &name : rows.fieldNames())
        rows.removeField(name);
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        Engine::FieldType type = PayrollQuery::FieldTypeOf(it.value().metaType().id(), haldrowTextSize);
        // Dates are kept without a time; loadHaldrowEmployees cuts the values to match.
        if (type == Engine::FieldType::DateTime)
            type = Engine::FieldType::Date;
        rows.addField(it.key(), type, type == Engine::FieldType::String ? haldrowTextSize : 0);
    }
    rows.addField(QStringLiteral("HomeAddressType"), Engine::FieldType::Integer);
    rows.addField(QStringLiteral("HomePhoneType"), Engine::FieldType::Integer);
    rows.open();
}

} // namespace

void TemplateDatasets::loadHaldrowEmployees(TPayroll &payroll)
{
    if (!payroll.Gateway || !payroll.Gateway->connected())
        throw Engine::EngineError(QStringLiteral("Haldrow is not connected"));
    // Stays closed when no linked employee gives a usable row, because addColumns is what opens it
    // again.
    m_haldrowRows.close();
    const QSet<QString> linked = linkedEmployees();
    bool built = false;
    for (const qint64 id : payroll.Gateway->RetrieveKeys()) {
        if (!linked.contains(QString::number(id)))
            continue;
        const HaldrowGateway::Row row = payroll.Gateway->GetEmployee(id, Haldrow::DefaultUser);
        if (row.isEmpty() || hasIdColumn(row))
            continue;
        if (!built) {
            addColumns(m_haldrowRows, row);
            built = true;
        }
        m_haldrowRows.append();
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            Engine::Field *field = m_haldrowRows.findField(it.key());
            // Covers keys the first row did not have; a null value leaves the field as append made
            // it.
            if (!field || it.value().isNull())
                continue;
            if (it.value().metaType().id() == QMetaType::QDateTime)
                field->setValue(it.value().toDateTime().date());
            else
                field->setValue(it.value());
        }
        m_haldrowRows.fieldByName(QStringLiteral("HomeAddressType"))->setAsInteger(homeAddressType);
        m_haldrowRows.fieldByName(QStringLiteral("HomePhoneType"))->setAsInteger(homePhoneType);
        m_haldrowRows.post();
    }
    if (built)
        m_haldrowRows.first();
}

} // namespace PayrollData
