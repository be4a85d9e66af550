/*
 * Builds a small modal form for one phone row. Its four controls share a single data source over
 * the phone set, so they work on that set's current row, while the country choices come from a
 * second set. Each time the dialog is shown the country list is reloaded and takes the focus.
 * After the dialog closes, the owner calls updateRecord, which hands over to the shared source.
 */
#include "PhoneBox.h"

#include "SetEditForm.h"
#include "engine/DataSet.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DBRichEdit.h"
#include "toolkit/DataSource.h"

using SetEditForm::Placement;

namespace {

constexpr int EditHeight = 21;
constexpr int CountryRows = 20;

// In tab order.
const Placement CountryCode{"DBCountryCode", "Country", 4, 18, 50, EditHeight, "|Country telephone number prefix", 4405};
// Sits on the same row (top 18) between its neighbours: the country box ends at 4 + 50 = 54, this
// one at 56 + 47 = 103, and the number starts at 108. A wider field here means moving the next
// one.
const Placement AreaCode{"DBSTD", "STD", 56, 18, 47, EditHeight, "|STD Prefix", 4410};
const Placement Number{"DBNumber", "Number", 108, 18, 183, EditHeight, "|Telephone number", 4415};
const Placement Notes{"DBRichEditNotes", "Notes", 2, 60, 287, 21, "|Additional notes on telephone number", 4420};

} // namespace

// The source is a child of the dialog and goes with it; both data sets are only referenced and
// have to outlive the dialog.
TFPhone::TFPhone(Engine::DataSet &phone, Engine::DataSet &countries, QWidget *parent)
    : QDialog(parent)
    , m_source(new Toolkit::DataSource(&phone, this))
{
    setObjectName(QStringLiteral("FPhone"));
    SetEditForm::setUpDialog(*this, QStringLiteral("Phone"), 291, 112, 4400,
                             QStringLiteral("|Allows for telephone numbers to be entered"));
    m_countryCode = new Toolkit::DBLookupCombo(this);
    SetEditForm::place(*m_countryCode, CountryCode);
    // The chosen value is bound to CountryCode of the phone row, but it is looked up in
    // PhonePrefix of the countries set.
    m_countryCode->bind(m_source, QStringLiteral("CountryCode"));
    m_countryCode->setLookupField(QStringLiteral("PhonePrefix"));
    m_countryCode->setLookupDataSet(&countries);
    m_areaCode = new Toolkit::DBLineEdit(this);
    SetEditForm::place(*m_areaCode, AreaCode);
    m_areaCode->bind(m_source, QStringLiteral("AreaCode"));
    m_number = new Toolkit::DBLineEdit(this);
    SetEditForm::place(*m_number, Number);
    m_number->bind(m_source, QStringLiteral("Number"));
    m_notes = new Toolkit::DBRichEdit(this);
    SetEditForm::place(*m_notes, Notes);
    m_notes->bind(m_source, QStringLiteral("Notes"));
    SetEditForm::addButtons(*this, 3, 197, 86);
    // FormCreate
    SetEditForm::setDropDownColumns(*m_countryCode, countryCodeColumns(), CountryRows);
}

const QStringList &TFPhone::countryCodeColumns()
{
    static const QStringList columns = {QStringLiteral("PhonePrefix\t15\tPrefix"), QStringLiteral("Name\t20\tName")};
    return columns;
}

void TFPhone::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow
    m_countryCode->refreshList();
    m_countryCode->setFocus();
}

void TFPhone::updateRecord()
{
    m_source->updateRecord();
}
