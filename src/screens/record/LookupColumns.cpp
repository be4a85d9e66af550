/*
 * Sets up the drop-down lists of lookup combos and carries out what follows when a list closes.
 * The first group of functions builds column descriptions and picks the sort index of the list.
 * The close-up group does nothing unless the user changed the value; it then copies details of the
 * chosen entry, such as category, duration or company, into the row the combo is bound to. Two
 * data sets are therefore in play for each combo: the list it looks up in, which is only read, and
 * the bound row, which is written. The remaining helpers reload code lists and translate a
 * duration description into its number.
 */
#include "LookupColumns.h"

#include "FormSources.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "data/modules/CustomTables.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "shared/custom/CustomDataShare.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataSource.h"

namespace Custom {

namespace {

// Joins field, width and title with tabs, so FullName, 25 and Name become one line with two tab
// characters.
QString column(const QString &field, int width, const QString &title)
{
    return field + QLatin1Char('\t') + QString::number(width) + QLatin1Char('\t') + title;
}

// The new columns take effect once the lookup field is set again.
void setColumns(Toolkit::DBLookupCombo &combo, const QStringList &lines)
{
    combo.setSelectedColumns({});
    // Saved before the lookup field is emptied below; otherwise there would be nothing to set
    // again.
    const QString key = combo.lookupField();
    combo.setSelectedColumns(lines);
    combo.setLookupField(QString());
    combo.setLookupField(key);
}

void setIndex(Toolkit::DBLookupCombo &combo, const QString &index, const char *routine)
{
    TovrinCommon::Guarded(QLatin1String(routine), [&] {
        // Only a Table has an index name to set. The cast gives nullptr for other data sets and
        // for a combo without a list, and both are left alone.
        if (auto *table = dynamic_cast<Engine::Table *>(combo.lookupDataSet()))
            table->setIndexName(index);
    });
}

// The row the combo writes to, not the list it chooses from; nullptr for an unbound combo.
Engine::DataSet *boundRow(Toolkit::DBLookupCombo &combo)
{
    return combo.dataSource() ? combo.dataSource()->dataSet() : nullptr;
}

// The chosen entry's values, read from the combo's lookup cursor without moving it.
QVariantList chosen(Toolkit::DBLookupCombo &combo, const QString &fields)
{
    // An empty result covers a missing or closed list and an empty combo as well as a failed
    // lookup, so callers check the size before they use a value.
    Engine::DataSet *list = combo.lookupDataSet();
    if (!list || !list->isActive() || combo.value().isEmpty())
        return {};
    return list->lookup(combo.lookupField(), {combo.value()}, fields);
}

struct ContactCompany
{
    int kind;
    const char *combo; // nullptr: any other contact combo of the kind
    const char *companyField;
};

// Rows with nullptr are the fallback of their kind. In kind 7 the compensation claim contact fills
// CompanyCode, while every other contact combo fills PerformedCompanyCode.
const ContactCompany ContactCompanies[] = {
    {2, "wwDBLookupCombo38", "PerformedByCompanyCode"},
    {3, "wwDBLookupCombo6", "CompanyCode"},
    {3, "edtEducBulkFacilitator", "CompanyCode"},
    {4, "issLookupCombo1", "SupplierCode"},
    {4, "issLookupCombo3", "SupplierCode"},
    {6, nullptr, "CompanyCode"},
    {7, "incLcCompensationClaimContact", "CompanyCode"},
    {7, nullptr, "PerformedCompanyCode"},
    {8, "eqpLookupCombo10", "CompanyCode"},
    {8, "eqpLookupCombo12", "CompanyCode"},
    {9, "comLookupCombo5", "IncumbentCompanyCode"},
    {9, "comLookupCombo9", "CompanyCode"},
    {9, "comLookupCombo12", "ReportByCompanyCode"},
    {9, "comLookupCombo14", "ActionByCompanyCode"},
    {12, "wwDBLookupCombo15", "CompanyCode"},
};

} // namespace

void StaffLookupColumns(Toolkit::DBLookupCombo &combo)
{
    setColumns(combo, {column(QStringLiteral("FullName"), 25, QStringLiteral("Name")),
                       column(QStringLiteral("JobPosition"), 25, QStringLiteral("Position")),
                       column(QStringLiteral("@CompanyName"), 25, QStringLiteral("Company"))});
}

void CodeLookupColumns(Toolkit::DBLookupCombo &combo, const QString &title, int width)
{
    // A leading star asks for a second column with the short code and for visible titles. The star
    // and the spaces around the rest are dropped and the title is cut to 50 characters: "*
    // Licence" gives the heading "Licence". A plain title gets the single column and leaves the
    // title setting untouched.
    if (title.startsWith(QLatin1Char('*'))) {
        setColumns(combo, {column(QStringLiteral("DescriptionLong"), width, title.mid(1).trimmed().left(50)),
                           column(QStringLiteral("DescriptionShort"), 10, QStringLiteral("Code"))});
        combo.setShowTitles(true);
        return;
    }
    setColumns(combo, {column(QStringLiteral("DescriptionLong"), width, title)});
}

void LocationLookupColumns(Toolkit::DBLookupCombo &combo, const QString &title)
{
    // The last entry is no column line: it uses semicolons instead of tabs and gives the Active
    // column a check box with its True and False values.
    setColumns(combo, {column(QStringLiteral("NameWithParents"), 55, title),
                       column(QStringLiteral("LocNameWithParents"), 55, QStringLiteral("Location")),
                       column(QStringLiteral("Active"), 3, QStringLiteral("Active")),
                       QStringLiteral("Active;CheckBox;True;False")});
}

void EquipmentLookupColumns(Toolkit::DBLookupCombo &combo)
{
    setColumns(combo, {column(QStringLiteral("Description"), 25, QStringLiteral("Description")),
                       column(QStringLiteral("Category"), 25, QStringLiteral("Category")),
                       column(QStringLiteral("SerialNbr"), 10, QStringLiteral("Serial#")),
                       column(QStringLiteral("AssetNbr"), 10, QStringLiteral("Asset#")),
                       column(QStringLiteral("@AreaWithParents"), 45, QStringLiteral("Area"))});
}

void SetPositionIndex(Toolkit::DBLookupCombo &combo)
{
    setIndex(combo, QStringLiteral("idxPosition_Description"), "Custom.SetPositionIndex");
}

void SetLocationSortOrder(Toolkit::DBLookupCombo &combo)
{
    setIndex(combo, QStringLiteral("idxLocation_Name"), "Custom.SetLocationSortOrder");
}

void SetAreaSortOrder(Toolkit::DBLookupCombo &combo)
{
    setIndex(combo, QStringLiteral("idxName"), "Custom.SetAreaSortOrder");
}

void NotInListRefuse(bool &accept)
{
    accept = false;
}

void CodeCategoryCloseUp(Toolkit::DBLookupCombo &combo, bool modified)
{
    if (!modified)
        return;
    try {
        Engine::DataSet *row = boundRow(combo);
        bool isNumber = false;
        // The lookup below goes by the numeric Code, so a value that is not a whole number ends
        // here: "12" searches for code 12, "abc" for nothing.
        const qint64 code = combo.value().toLongLong(&isNumber);
        Engine::DataSet *list = combo.lookupDataSet();
        if (!row || !isNumber || !list || !list->isActive())
            return;
        const QVariantList values = list->lookup(QStringLiteral("Code"), {code},
                                                 QStringLiteral("ParameterString1;ParameterString2"));
        if (values.size() < 2)
            return;
        row->fieldByName(QStringLiteral("Category"))->setValue(values.at(0));
        // Type is optional and skipped where the row has no such field, whereas Category is
        // expected in every row bound to these combos.
        if (Engine::Field *type = row->findField(QStringLiteral("Type")))
            type->setValue(values.at(1));
    } catch (...) {
        // A code without its category leaves the row as it was.
    }
}

void LeaveUnitCloseUp(Toolkit::DBLookupCombo &combo, bool modified)
{
    Engine::DataSet *row = boundRow(combo);
    if (!modified || !row)
        return;
    if (Engine::Field *unit = row->findField(QStringLiteral("UnitCode")))
        TCustomTables::CalcLeaveAccrualHours(*unit);
}

// Asks for confirmation when the chosen area is inactive, provided the option is on; any answer
// but yes puts the field's old value back.
void AreaCloseUpConfirm(Toolkit::DBLookupCombo &combo, bool modified)
{
    if (!modified || !OptionValues::boolean(QStringLiteral("areaConfirmInactive")))
        return;
    QVariantList active;
    try {
        active = chosen(combo, QStringLiteral("Active"));
    } catch (const Engine::EngineError &) {
        return; // a list without an active mark asks nothing
    }
    // Only an explicit false leads to the question; an entry not found or with an empty Active
    // value is accepted silently.
    if (active.isEmpty() || active.first().isNull() || active.first().toBool())
        return;
    QVariant unused;
    const int answer = TovrinCommon::DisplayDialog(
        0, QString(), u'"' + combo.currentText() + QStringLiteral("\" is inactive. Are you sure you want to continue?"),
        QString(), QString(), false, unused);
    constexpr int yes = 6;
    Engine::DataSet *row = boundRow(combo);
    if (answer == yes || !row)
        return;
    if (Engine::Field *field = row->findField(combo.dataField()))
        field->setValue(field->oldValue());
}

void ShortCodeCloseUp(Toolkit::DBLookupCombo &combo, bool modified)
{
    if (!modified)
        return;
    Engine::DataSet *row = boundRow(combo);
    // The partner field is named after the bound one: a combo on "Reason" fills "ReasonShort".
    // Rows without such a field are left alone.
    Engine::Field *shortField = row ? row->findField(combo.dataField() + QStringLiteral("Short")) : nullptr;
    if (!shortField)
        return;
    const QVariantList values = chosen(combo, QStringLiteral("DescriptionShort"));
    // When nothing was found the short code is emptied too, so it cannot keep the code of an
    // earlier choice.
    shortField->setValue(values.isEmpty() ? QVariant() : values.first());
}

void CourseCloseUp(Toolkit::DBLookupCombo &combo, bool modified)
{
    if (!modified)
        return;
    Engine::DataSet *row = boundRow(combo);
    if (!row)
        return;
    const QVariantList values =
        chosen(combo, QStringLiteral("ParameterString1;ParameterNumber2;ParameterString2"));
    // Checked before the row is put into edit, so a course that is not found leaves the row in the
    // state it had.
    if (values.size() < 3)
        return;
    // Only a browsing row needs edit(); one already being edited or inserted keeps its state.
    if (row->state() == Engine::DataSetState::Browse)
        row->edit();
    row->fieldByName(QStringLiteral("Category"))->setValue(values.at(0));
    row->fieldByName(QStringLiteral("Duration"))->setValue(values.at(1));
    row->fieldByName(QStringLiteral("DurationType"))->setValue(values.at(2));
}

// Goes through the table twice, named combos first and the kind's fallback second, so the order of
// the rows does not matter. Names match regardless of case. Kind 6 gives CompanyCode for any
// combo, and a kind without entries, such as 5, gives an empty string.
QString contactCompanyField(int kind, const QString &comboName)
{
    for (const ContactCompany &entry : ContactCompanies)
        if (entry.kind == kind && entry.combo && comboName.compare(QLatin1String(entry.combo), Qt::CaseInsensitive) == 0)
            return QLatin1String(entry.companyField);
    for (const ContactCompany &entry : ContactCompanies)
        if (entry.kind == kind && !entry.combo)
            return QLatin1String(entry.companyField);
    return QString();
}

void ContactCompanyCloseUp(int kind, Toolkit::DBLookupCombo &combo, bool modified)
{
    if (!modified)
        return;
    TovrinCommon::Guarded(QStringLiteral("Custom.ContactCompanyCloseUp"), [&] {
        Engine::DataSet *row = boundRow(combo);
        const QString companyField = contactCompanyField(kind, combo.objectName());
        Engine::Field *company = row && !companyField.isEmpty() ? row->findField(companyField) : nullptr;
        Engine::Field *contactField = row ? row->findField(combo.dataField()) : nullptr;
        // Without a positive contact code the company stays as it is; only a real contact may
        // change it.
        if (!company || !contactField || contactField->asInteger() <= 0)
            return;
        // Zero stands for no company found. It remains when the contact list is closed or does not
        // hold the contact, and the company field is then cleared instead of keeping the previous
        // contact's company.
        qint64 companyCode = 0;
        if (Engine::DataSet *contacts = RecordForms::formDataSet(QStringLiteral("FcomContactWork"))) {
            if (contacts->isActive()) {
                const QVariantList found = contacts->lookup(QStringLiteral("Code"), {contactField->asInteger()},
                                                            QStringLiteral("CompanyCode"));
                companyCode = found.isEmpty() ? 0 : found.first().toLongLong();
            }
        }
        if (companyCode > 0)
            company->setValue(companyCode);
        else
            company->clear();
    });
}

void RefreshLeaveTypes()
{
    if (Engine::DataSet *list = RecordForms::formDataSet(QStringLiteral("QAccrualType")))
        CustomDataShare::LoadCodeTable(*list);
}

void RefreshCourseDuration()
{
    if (Engine::DataSet *list = RecordForms::formDataSet(QStringLiteral("QCourseDur")))
        CustomDataShare::LoadCodeTableFloat(*list);
}

// Returns a position counted from 1, with 0 for no match, and looks at the first 20 units only.
// The loop does not stop at a match, so the last one wins: equal descriptions at list positions 2
// and 5 give 6.
int DurationTypeIndex(const QString &description)
{
    const QList<TUnitTypes> &units = ShareState::instance().UnitTypes;
    int found = 0;
    for (int i = 0; i < units.size() && i < 20; ++i)
        if (units.at(i).Description == description)
            found = i + 1;
    return found;
}

} // namespace Custom
