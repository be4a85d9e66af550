/*
 * Presents two comma-separated texts of the person's row as an editable list, one row per body
 * part, and joins the list back into the texts. Loading splits them into the list table, and
 * joining collects the rows, deletes blank ones and posts the person. Both set the shared
 * fieldChangeRunning flag while they work, and joining returns at once when it finds the flag set,
 * so filling the list does not write the person back. The two texts are matched by position alone,
 * which is why commas inside a part are refused.
 */
#include "BodyParts.h"

#include "data/RecordWindowServices.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "shared/DataModule.h"
#include "shared/TextLists.h"

namespace Posting::BodyParts {

namespace {

constexpr int IncidentKind = 7;
const QString Comma = QStringLiteral(",");

struct ListField
{
    const char *name;
    Engine::FieldType type;
    int size;
    const char *changeHandler;
};
// Describes the dataset's fields and the stored columns together, so an entry changed here affects
// both. A null handler means that no events are bound.
const ListField ListFields[] = {
    {"Code", Engine::FieldType::AutoInc, 0, nullptr},
    {"Description", Engine::FieldType::String, 40, "FIncidentBodyPartsDescriptionChange"},
    {"DescriptionShort", Engine::FieldType::String, 10, "FIncidentBodyPartsDescriptionShortChange"},
};

Engine::TableDef listDefinition()
{
    Engine::TableDef definition;
    definition.name = QStringLiteral("BodyParts");
    for (const ListField &field : ListFields)
        definition.columns.append(Engine::columnDef(QLatin1String(field.name), field.type, field.size));
    definition.indexes = {{QString(), {QStringLiteral("Code")}, Engine::IndexOption::Primary}};
    return definition;
}

// Keeps the person's controls quiet while it is written, and shows the stored row afterwards.
class QuietPerson
{
public:
    explicit QuietPerson(Engine::DataSet &employees)
        : m_employees(employees)
    {
        m_employees.disableControls();
    }
    ~QuietPerson()
    {
        // Controls are enabled before the refresh, so a failing read cannot leave them off. The
        // refresh is skipped while the row is still in edit, as after a failed post, to leave the
        // unsaved values alone.
        m_employees.enableControls();
        try {
            if (!m_employees.isEditing())
                m_employees.refresh();
        } catch (...) {
            // A person that cannot be read again keeps showing what was written.
        }
    }
    QuietPerson(const QuietPerson &) = delete;
    QuietPerson &operator=(const QuietPerson &) = delete;

private:
    Engine::DataSet &m_employees;
};

} // namespace

// Fields that already exist are reused but still get their events. The list must be an
// Engine::Table, since the cast throws otherwise, and a table that already exists is kept as it
// is.
void defineList(DataModule &module, Engine::DataSet &list)
{
    for (const ListField &field : ListFields) {
        Engine::Field *made = list.findField(QLatin1String(field.name));
        if (!made)
            made = list.addField(QLatin1String(field.name), field.type, field.size);
        if (field.changeHandler) {
            module.bindFieldEvent(*made, QStringLiteral("OnChange"), QLatin1String(field.changeHandler));
            module.bindFieldEvent(*made, QStringLiteral("OnValidate"), QStringLiteral("FIncidentBodyPartsTextValidate"));
        }
    }
    auto &table = dynamic_cast<Engine::Table &>(list);
    if (!table.exists())
        table.createTable(listDefinition());
}

void load(Engine::DataSet &employees, Engine::DataSet &list)
{
    AppState &state = AppState::instance();
    // Disabled controls are also the sign that QuietPerson is writing the person, and the list is
    // not rebuilt in the middle of that.
    if (state.starting || employees.controlsDisabled() || state.currentRecordKind != IncidentKind)
        return;
    ScopedValue guard(state.fieldChangeRunning, true);
    if (!list.isActive())
        list.open();
    // An edit still open belongs to the rows about to be removed, so it is dropped, not posted.
    if (list.isEditing())
        list.cancel();
    dynamic_cast<Engine::Table &>(list).emptyTable();
    list.refresh();
    const QString parts = employees.fieldByName(QStringLiteral("BodyParts"))->asString();
    const QString shortForms = employees.fieldByName(QStringLiteral("BodyPartsShort"))->asString();
    // The descriptions alone set the number of rows, and words are counted from 1. "Arm,Leg" with
    // "A,L" gives the rows Arm/A and Leg/L and the label "(2)"; a short form beyond the last
    // description gets no row.
    const int count = TovrinCommonShare::FieldCount(parts, Comma);
    for (int i = 1; i <= count; ++i) {
        list.append();
        list.fieldByName(QStringLiteral("Description"))->setAsString(TovrinCommonShare::ExtractWordN(i, parts, Comma));
        list.fieldByName(QStringLiteral("DescriptionShort"))
            ->setAsString(TovrinCommonShare::ExtractWordN(i, shortForms, Comma));
        list.post();
    }
    list.first();
    RecordWindowServices::instance().setControlText(QStringLiteral("lblBodyPart"), QStringLiteral("(%1)").arg(count));
}

void join(Engine::DataSet &list, Engine::DataSet &employees, Engine::DataSet &incidents)
{
    AppState &state = AppState::instance();
    if (state.fieldChangeRunning)
        return;
    ScopedValue guard(state.fieldChangeRunning, true);
    // Posts the row being typed, so that its text is part of the joined result.
    if (list.isEditing())
        list.post();
    // The rows are read first and the blank ones deleted by key, so that each is met once.
    QStringList descriptions;
    QStringList shortForms;
    QList<qint64> blank;
    // A blank description drops its short form too, but a blank short form keeps its place. Rows
    // Arm/A, blank/X and Leg/blank become "Arm,Leg" and "A,", so the positions still match at the
    // next load.
    for (list.first(); !list.eof(); list.next()) {
        const QString description = list.fieldByName(QStringLiteral("Description"))->asString().trimmed();
        if (description.isEmpty()) {
            blank << list.fieldByName(QStringLiteral("Code"))->asInteger();
            continue;
        }
        descriptions << description;
        shortForms << list.fieldByName(QStringLiteral("DescriptionShort"))->asString().trimmed();
    }
    for (const qint64 code : std::as_const(blank))
        if (list.locate(QStringLiteral("Code"), code))
            list.deleteRecord();
    // The incident is only put into edit here; no field of it is written and it is not posted.
    if (incidents.isActive() && incidents.state() == Engine::DataSetState::Browse && !incidents.isEmpty())
        incidents.edit();
    // Created before the person is edited and destroyed after the post, so its refresh shows the
    // stored row.
    QuietPerson quiet(employees);
    if (employees.state() == Engine::DataSetState::Browse)
        employees.edit();
    employees.fieldByName(QStringLiteral("BodyParts"))->setAsString(descriptions.join(Comma));
    employees.fieldByName(QStringLiteral("BodyPartsShort"))->setAsString(shortForms.join(Comma));
    employees.post();
}

// The comma is the separator in the stored text: "Arm, left" would come back from the next load as
// two parts and shift every short form after it.
void refuseComma(Engine::Field &changed)
{
    const QString text = changed.asString();
    if (!text.contains(Comma))
        return;
    TovrinCommon::CallError(QStringLiteral("A body part cannot contain a comma: \"%1\"").arg(text));
    throw Engine::Abort();
}

} // namespace Posting::BodyParts
