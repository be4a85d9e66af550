/*
 * Builds a modal form over the current row of an address set. The bound controls share one data
 * source, and nothing here posts the row. Suburb, state and country come from lookup sets whose
 * lists are refreshed at each showing. Choosing a suburb copies state, postcode and country from
 * the suburb's row into the address, provided the address is in edit. The suburb name and row
 * remembered since the showing tell a new choice from a repeated signal.
 */
#include "AddressBox.h"

#include "SetEditForm.h"
#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DBRichEdit.h"
#include "toolkit/DataSource.h"

#include <QShowEvent>

using SetEditForm::Placement;

namespace {

constexpr int EditHeight = 21;
constexpr int LookupRows = 12;

// In tab order.
const Placement Street2{"DBEditStreet2", "Street", 2, 16, 233, EditHeight, "|Street address", 4205};
// The second row is laid out by hand: Suburb ends at 2 + 140 = 142 and State starts at 144, so
// widening one box means moving the ones after it.
const Placement Suburb{"DBSuburb", "Suburb", 2, 54, 140, EditHeight, "|A list of all suburbs in Australia are provided", 4240};
const Placement State{"DBState", "State", 144, 54, 140, EditHeight, "|A list of Australian states and territories is provided", 4260};
const Placement PostCode{"DBEditPostCode", "PCode", 286, 54, 39, EditHeight, "|Postcode of the location", 4280};
const Placement Country{"DBCountry", "Country", 330, 54, 140, EditHeight, "|Country of the location", 4300};
// Stands beside Street2 at the same height but is created after Country, and Qt tabs through
// widgets in creation order unless told otherwise.
const Placement Street1{"DBEditStreet1", "Header (Optional)", 240, 16, 233, EditHeight,
                        "|Optional header information appearing in the first line such as unit, level, etc", 4220};
const Placement Notes{"DBRichEditNotes", "Notes", 2, 92, 469, 33, "|Additional notes on address", 4320};

template <typename Control>
Control *boundControl(QDialog *dialog, Toolkit::DataSource *source, const char *field, const Placement &placement)
{
    auto *control = new Control(dialog);
    SetEditForm::place(*control, placement);
    control->bind(source, QLatin1String(field));
    return control;
}

// A combo bound to the address field that takes its choices from the Name field of the lookup set.
// The set is kept by pointer, so it has to outlive the dialog.
Toolkit::DBLookupCombo *lookupControl(QDialog *dialog, Toolkit::DataSource *source, const char *field,
                                      const Placement &placement, Engine::DataSet &lookup)
{
    auto *control = boundControl<Toolkit::DBLookupCombo>(dialog, source, field, placement);
    control->setLookupField(QStringLiteral("Name"));
    control->setLookupDataSet(&lookup);
    return control;
}

} // namespace

TFAddress::TFAddress(Engine::DataSet &address, Engine::DataSet &suburbs, Engine::DataSet &states,
                     Engine::DataSet &countries, QWidget *parent)
    : QDialog(parent)
    , m_address(address)
    , m_suburbs(suburbs)
    , m_source(new Toolkit::DataSource(&address, this))
{
    setObjectName(QStringLiteral("FAddress"));
    SetEditForm::setUpDialog(*this, QStringLiteral("Address"), 474, 156, 4200,
                             QStringLiteral("|Allows for address information to be entered"));
    m_street2 = boundControl<Toolkit::DBLineEdit>(this, m_source, "Street2", Street2);
    m_suburb = lookupControl(this, m_source, "Suburb", Suburb, suburbs);
    m_suburb->setMovesLookupToChoice(true); // the chosen row gives state, postcode and country
    m_state = lookupControl(this, m_source, "State", State, states);
    m_postCode = boundControl<Toolkit::DBLineEdit>(this, m_source, "PostCode", PostCode);
    m_country = lookupControl(this, m_source, "Country", Country, countries);
    m_street1 = boundControl<Toolkit::DBLineEdit>(this, m_source, "Street1", Street1);
    m_notes = boundControl<Toolkit::DBRichEdit>(this, m_source, "Notes", Notes);
    SetEditForm::addButtons(*this, 5, 381, 130);
    connect(m_suburb, &Toolkit::DBLookupCombo::valueChanged, this, &TFAddress::DBSuburbCloseUp);
    // Sets the drop-down columns, so it must run after the three combos have been made.
    FormCreate();
}

const QStringList &TFAddress::suburbColumns()
{
    static const QStringList columns = {QStringLiteral("Name\t20\tName"), QStringLiteral("@State\t20\tState"),
                                        QStringLiteral("PostCode\t8\tPostCode"), QStringLiteral("@Country\t20\tCountry")};
    return columns;
}

const QStringList &TFAddress::stateColumns()
{
    static const QStringList columns = {QStringLiteral("Name\t20\tName"), QStringLiteral("@Country\t20\tCountry")};
    return columns;
}

const QStringList &TFAddress::countryColumns()
{
    static const QStringList columns = {QStringLiteral("Name\t20\tName")};
    return columns;
}

void TFAddress::FormCreate()
{
    TovrinCommon::Guarded(QStringLiteral("AddressBox.FormCreate"), [this] {
        SetEditForm::setDropDownColumns(*m_suburb, suburbColumns(), LookupRows);
        SetEditForm::setDropDownColumns(*m_state, stateColumns(), LookupRows);
        SetEditForm::setDropDownColumns(*m_country, countryColumns(), LookupRows);
    });
}

void TFAddress::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFAddress::FormShow()
{
    TovrinCommon::Guarded(QStringLiteral("AddressBox.FormShow"), [this] {
        m_suburb->refreshList();
        m_state->refreshList();
        m_country->refreshList();
        // The baseline for DBSuburbCloseUp. The row is left blank on purpose: the first choice
        // after a showing then counts as new even when its name equals the one already in the
        // address.
        m_shownSuburb = m_suburb->value();
        m_shownSuburbRow = {};
        m_street2->setFocus();
    });
}

void TFAddress::updateRecord()
{
    m_source->updateRecord();
}

void TFAddress::DBSuburbCloseUp(const QString &suburb)
{
    TovrinCommon::Guarded(QStringLiteral("AddressBox.DBSuburbCloseUp"), [&] {
        // The combo stands the suburbs on the chosen row; without one there the first of the
        // name is taken.
        const auto onIt = [&] {
            return m_suburbs.isActive() && !m_suburbs.isEmpty()
                   && m_suburbs.fieldByName(QStringLiteral("Name"))->asString() == suburb;
        };
        // A typed name that no suburb carries ends here, leaving the remembered choice and the
        // address as they were.
        if (!suburb.isEmpty() && !onIt() && !m_suburbs.locate(QStringLiteral("Name"), suburb))
            return;
        const Engine::Bookmark row = suburb.isEmpty() ? Engine::Bookmark() : m_suburbs.bookmark();
        // Name and row are both compared because two suburbs may share a name. Moving from one to
        // the other keeps the name but changes the row, and the postcode has to follow.
        const bool changed = suburb != m_shownSuburb || !(row == m_shownSuburbRow);
        m_shownSuburb = suburb;
        m_shownSuburbRow = row;
        // The choice has been remembered by now even if nothing is filled in. Clearing the suburb
        // leaves state, postcode and country standing.
        if (!changed || !m_address.isEditing() || suburb.isEmpty())
            return;
        // These replace whatever the three fields held, including values typed by hand.
        m_address.fieldByName(QStringLiteral("State"))->setValue(m_suburbs.fieldValue(QStringLiteral("@State")));
        m_address.fieldByName(QStringLiteral("PostCode"))->setValue(m_suburbs.fieldValue(QStringLiteral("PostCode")));
        m_address.fieldByName(QStringLiteral("Country"))->setValue(m_suburbs.fieldValue(QStringLiteral("@Country")));
    });
}
