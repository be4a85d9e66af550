/*
 * Builds the incident form's three small dialogs in code, binding their edit controls straight to
 * fields of shared data sources, so there is no separate copying of values in or out.
 * TFPersonAtTime and TFIncidentRTWPopup find their source and make all their controls in the
 * constructor. TFIncidentExtraDetailPopup makes just an empty frame there and needs SetupDetail
 * before it is shown, since the entry decides its fields. Local helpers make the bound controls
 * and lookup combos, whose unknown entries are passed to the NotInList routine of
 * RecordWindowRoutines. Only TFPersonAtTime posts its row as it closes.
 */
#include "IncidentDialogs.h"
#include "HandlerKinds.h"

#include "data/modules/CommonTables.h"
#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "screens/main/ModuleLookup.h"
#include "screens/record/FormSources.h"
#include "screens/record/LookupColumns.h"
#include "screens/record/LookupTargets.h"
#include "screens/record/window/RecordWindowRoutines.h"
#include "toolkit/DBCheckBox.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBLabel.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DBMemo.h"
#include "toolkit/DBNumberEdit.h"
#include "toolkit/DataSource.h"
#include "toolkit/FieldCaption.h"
#include "toolkit/FormHelpers.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace Custom {

// The search is case-sensitive and takes the first match. "First Aid Yes" gives "First Aid" and
// "Insurer Notified?" gives "Insurer Notified". With both marks, "Followup Care? Yes" is cut at
// "Yes" alone and keeps its question mark.
QString yesNoCaption(const QString &alias)
{
    const qsizetype yes = alias.indexOf(QLatin1String("Yes"));
    // An alias that begins with "Yes" gives an empty caption, which applyCaption ignores.
    if (yes >= 0)
        return alias.left(yes).trimmed();
    const qsizetype question = alias.indexOf(QLatin1Char('?'));
    // Without either mark the whole alias is used, trimmed.
    return (question >= 0 ? alias.left(question) : alias).trimmed();
}

} // namespace Custom

namespace {

constexpr int PersonsTab = 3;
constexpr int MonetaryView = 4;
constexpr int MonetaryFirstTabView = 70;
// Width in pixels of the Where combo, used for the FollowupCare_RTW entry alone.
constexpr int WideWhere = 130;

// Gives an empty string when the common tables do not exist, so callers need no check of their
// own.
QString aliasOf(const QString &table, const QString &field)
{
    TCommonTables *common = ModuleLookup::commonTables();
    return common ? common->GetUserAliasField(table, field) : QString();
}

void applyCaption(QDialog &dialog, const QString &table, const QString &field)
{
    const QString caption = Custom::yesNoCaption(aliasOf(table, field));
    // An empty caption leaves the title as it is, so a dialog sets its plain English title first
    // and calls this afterwards.
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
}

// Works for any control class that can be built from a parent widget and has bind(source, field).
// The parent owns the result, so callers may drop the pointer.
template<typename Control>
Control *bound(QWidget *parent, const QString &name, Toolkit::DataSource *source, const QString &field)
{
    auto *control = new Control(parent);
    control->setObjectName(name);
    control->bind(source, field);
    return control;
}

// A lookup combo over what the table's field looks up, with the record forms' not-in-list
// handler of that name.
Toolkit::DBLookupCombo *lookup(QWidget *parent, const QString &name, Toolkit::DataSource *source, const QString &table,
                               const QString &field, const QString &notInList)
{
    // The combo is tied to two things: the row's field, which holds the value, and below it the
    // data set that supplies the choices.
    auto *combo = bound<Toolkit::DBLookupCombo>(parent, name, source, field);
    const RecordForms::LookupTarget target = RecordForms::lookupTarget(table, field);
    // A field with no lookup target still gets a bound combo, just without a list.
    if (!target.dataSet.isEmpty()) {
        combo->setLookupField(target.keyField);
        combo->setDisplayFields({target.display});
        combo->setLookupDataSet(RecordForms::formDataSet(target.dataSet));
    }
    // Typed text outside the list is let through because the notInList connection below deals with
    // it.
    combo->setListOnly(false);
    QObject::connect(combo, &Toolkit::DBLookupCombo::notInList, combo, [combo, notInList](const QString &text, bool *accept) {
        *accept = false;
        // The routine is fetched when the signal comes, so it may be installed after the dialog is
        // built. The text counts as refused until the routine says otherwise: with none installed,
        // or one that fails before answering, accept stays false.
        if (const auto &routine = RecordWindowRoutines::instance().NotInList)
            TovrinCommon::Guarded(QStringLiteral("Custom.") + notInList, [&] { routine(notInList, *combo, text, *accept); });
    });
    return combo;
}

void contactCombo(Toolkit::DBLookupCombo &combo)
{
    Custom::StaffLookupColumns(combo);
    // The kind is fixed to Incident because these dialogs serve that form alone. The changed flag
    // is passed on, so ContactCompanyCloseUp itself decides what an unchanged choice means.
    QObject::connect(&combo, &Toolkit::DBLookupCombo::closeUp, &combo,
                     [&combo](bool changed) { Custom::ContactCompanyCloseUp(Custom::HandlerKinds::Incident, combo, changed); });
}

void companyColumn(Toolkit::DBLookupCombo &combo, int width)
{
    // A width of 20 gives the column text "Name", "20" and "Name", parted by tabs.
    combo.setSelectedColumns({QStringLiteral("Name\t%1\tName").arg(width)});
}

QDialogButtonBox *closeButton(QDialog &dialog)
{
    // OK is the one button, as the bound controls work on the row itself and there is no separate
    // copy to throw away.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    return buttons;
}

// Does nothing for a null source, a source without a data set, a closed data set or a row that is
// neither being edited nor inserted, so it can be called without checks.
void postWhenEditing(Toolkit::DataSource *source)
{
    Engine::DataSet *row = source ? source->dataSet() : nullptr;
    if (row && row->isActive()
        && (row->state() == Engine::DataSetState::Edit || row->state() == Engine::DataSetState::Insert))
        row->post();
}

} // namespace

// The controls are made first and the user's rights applied at the end, to the two group boxes as
// wholes; a control added to either box therefore follows that box's right without further code.
TFPersonAtTime::TFPersonAtTime(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formPersonAtTime"));
    setWindowTitle(QStringLiteral("At Time Details"));
    Toolkit::DataSource *person = RecordForms::formSource(QStringLiteral("SIncidentEmployee"));
    auto *layout = new QVBoxLayout(this);
    auto *atTime = new QGroupBox(this);
    atTime->setObjectName(QStringLiteral("pnlAtTime"));
    auto *form = new QFormLayout(atTime);
    // Fields whose names start with "@" are bound to labels here, so they are shown but cannot be
    // typed into.
    form->addRow(QStringLiteral("Name"), bound<Toolkit::DBLabel>(atTime, QStringLiteral("lblVictimName"), person,
                                                                 QStringLiteral("@VictimName")));
    form->addRow(QStringLiteral("Position at the Time"),
                 bound<Toolkit::DBLineEdit>(atTime, QStringLiteral("edtPositionAtTime"), person, QStringLiteral("PositionAtTime")));
    form->addRow(QStringLiteral("Sex"), bound<Toolkit::DBLabel>(atTime, QStringLiteral("lblSex"), person, QStringLiteral("@Sex")));
    form->addRow(QStringLiteral("Birth Date"),
                 bound<Toolkit::DBLabel>(atTime, QStringLiteral("lblBirthDate"), person, QStringLiteral("@BirthDate")));
    form->addRow(QStringLiteral("Age at the Time"),
                 bound<Toolkit::DBLabel>(atTime, QStringLiteral("lblAgeAtTime"), person, QStringLiteral("@AgeAtTime")));
    form->addRow(QStringLiteral("Pay Type"),
                 bound<Toolkit::DBLineEdit>(atTime, QStringLiteral("edtEmploymentType"), person, QStringLiteral("EmploymentType")));
    form->addRow(QStringLiteral("Class"), bound<Toolkit::DBLineEdit>(atTime, QStringLiteral("edtClass"), person, QStringLiteral("Class")));
    layout->addWidget(atTime);
    auto *pay = new QGroupBox(QStringLiteral("Remuneration"), this);
    pay->setObjectName(QStringLiteral("pnlRemuneration"));
    auto *payForm = new QFormLayout(pay);
    payForm->addRow(QStringLiteral("Hours Worked"),
                    bound<Toolkit::DBNumberEdit>(pay, QStringLiteral("edtRemHoursWorked"), person, QStringLiteral("RemHoursWorked")));
    // The table and field names passed here choose the list of choices, while the value itself
    // goes to the person's row through the same field name.
    payForm->addRow(QStringLiteral("Per"), lookup(pay, QStringLiteral("lcRemHrsWorkedType"), person,
                                                  QStringLiteral("IncidentEmployee"), QStringLiteral("RemHrsWorkedType"),
                                                  QStringLiteral("NotInList")));
    payForm->addRow(QStringLiteral("Hourly Rate"),
                    bound<Toolkit::DBNumberEdit>(pay, QStringLiteral("edtRemHourlyRate"), person, QStringLiteral("RemHourlyRate")));
    payForm->addRow(QStringLiteral("Salary"),
                    bound<Toolkit::DBNumberEdit>(pay, QStringLiteral("edtRemAvgEarn"), person, QStringLiteral("RemAvgEarn")));
    layout->addWidget(pay);
    layout->addWidget(closeButton(*this));
    // FormCreate: the at-time details with the change right of the persons' tab, the pay with the
    // view right of the monetary kind's first tab.
    atTime->setEnabled(Custom::HasRight(Custom::HandlerKinds::Incident, PersonsTab, Custom::RightChange));
    // Both rights are needed; lacking either hides the whole pay group, though its controls are
    // still made and bound. A child hidden explicitly stays hidden when the dialog is shown.
    pay->setVisible(Rights::user(MonetaryView) && Rights::user(MonetaryFirstTabView));
}

// QDialog leads both accept and reject through done, so the row is posted whether the user presses
// OK, presses Escape or closes the window.
void TFPersonAtTime::done(int result)
{
    // Posting comes before the base call, so a post that throws leaves this method before the
    // dialog has closed.
    postWhenEditing(RecordForms::formSource(QStringLiteral("SIncidentEmployee")));
    QDialog::done(result);
}

TFIncidentExtraDetailPopup::TFIncidentExtraDetailPopup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formIncidentExtraDetailPopup"));
    setWindowTitle(QStringLiteral("Medical Treatment/ Followup Care Required"));
    auto *layout = new QVBoxLayout(this);
    // The still empty form layout goes in ahead of the button, so rows added later by SetupDetail
    // appear above OK.
    m_form = new QFormLayout;
    layout->addLayout(m_form);
    layout->addWidget(closeButton(*this));
}

// Call this once per dialog: each call makes new controls and appends their rows to the same
// layout.
void TFIncidentExtraDetailPopup::SetupDetail(const QString &item, Toolkit::DataSource *target)
{
    // The item is split at its first underscore: "FollowupCare_RTW" gives the group
    // "FollowupCare", which picks the title, and the entry "RTW", which picks the table.
    const QString group = item.section(QLatin1Char('_'), 0, 0);
    const QString entry = item.section(QLatin1Char('_'), 1);
    // Any group other than "FirstAid" takes its title from the follow-up care field.
    applyCaption(*this, QStringLiteral("IncidentEmployee.DAT"),
                 group == QLatin1String("FirstAid") ? QStringLiteral("FirstAidYes") : QStringLiteral("FollowupCareYes"));
    // The entry "RTW" reads IncidentRTW and any other IncidentAction. The two differ here in the
    // date field, StartOn against Date; the remaining fields have the same names in both, so the
    // code below can share them. The target must be a source over the matching table.
    const bool rtw = entry == QLatin1String("RTW");
    const QString table = rtw ? QStringLiteral("IncidentRTW") : QStringLiteral("IncidentAction");
    auto *when = bound<Toolkit::DBDateEdit>(this, QStringLiteral("edtWhen"), target,
                                            rtw ? QStringLiteral("StartOn") : QStringLiteral("Date"));
    m_when = when;
    m_who = lookup(this, QStringLiteral("lcWho"), target, table, QStringLiteral("PerformedBy"), QStringLiteral("ContactNotInList"));
    contactCombo(*m_who);
    m_where = lookup(this, QStringLiteral("lcWhere"), target, table, QStringLiteral("PerformedCompanyCode"),
                     QStringLiteral("CompanyNotInList"));
    companyColumn(*m_where, 20);
    m_notes = bound<Toolkit::DBMemo>(this, QStringLiteral("edtNotes"), target, QStringLiteral("Notes"));
    // Kept as a member so that the caller can reach the label through lblWho().
    m_whoLabel = new QLabel(QStringLiteral("Who Administered"), this);
    m_whoLabel->setObjectName(QStringLiteral("lblWho"));
    m_form->addRow(QStringLiteral("When"), m_when);
    m_form->addRow(m_whoLabel, m_who);
    m_form->addRow(QStringLiteral("Where"), m_where);
    // Compares the whole item, so "FirstAid_RTW" does not get the certificate box. For the other
    // items m_medCert stays null, and users of chkMedCert() must allow for that.
    if (item == QLatin1String("FollowupCare_RTW")) {
        m_where->setFixedWidth(WideWhere);
        m_medCert = bound<Toolkit::DBCheckBox>(this, QStringLiteral("chkMedCert"), target, QStringLiteral("MedCertForwarded"));
        m_medCertLabel = new QLabel(QStringLiteral("Med Cert"), this);
        m_form->addRow(m_medCertLabel, m_medCert);
    }
    // Added last so that the certificate row, when there is one, stands between Where and Notes.
    m_form->addRow(QStringLiteral("Notes"), m_notes);
}

TFIncidentRTWPopup::TFIncidentRTWPopup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formIncidentRTWPopup"));
    setWindowTitle(QStringLiteral("Insurer Notified"));
    // Replaces the title set above when the field has a usable alias.
    applyCaption(*this, QStringLiteral("IncidentRTW.DAT"), QStringLiteral("InsurerNotifiedYes"));
    Toolkit::DataSource *claim = RecordForms::formSource(QStringLiteral("SIncidentCompensation"));
    const QString table = QStringLiteral("IncidentCompensation");
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The status combo uses the general NotInList routine, while the contact and company combos
    // below name their own, since an unknown person or company is handled differently from an
    // unknown code.
    auto *status = lookup(this, QStringLiteral("incLcCompensationStatus"), claim, table, QStringLiteral("Status"),
                          QStringLiteral("NotInList"));
    Custom::CodeLookupColumns(*status, QStringLiteral("Status"), 20);
    auto *contact = lookup(this, QStringLiteral("incLcCompensationClaimContact"), claim, table,
                           QStringLiteral("ClaimContact"), QStringLiteral("ContactNotInList"));
    // Gives this combo the same staff columns and close-up handling as the Who combo of the
    // extra-detail dialog.
    contactCombo(*contact);
    auto *from = lookup(this, QStringLiteral("incLcCompensationClaimFrom"), claim, table, QStringLiteral("CompanyCode"),
                        QStringLiteral("CompanyNotInList"));
    companyColumn(*from, 30);
    auto *contactLabel = new QLabel(QStringLiteral("Who Notified"), this);
    contactLabel->setObjectName(QStringLiteral("incLblCompensationClaimContact"));
    form->addRow(QStringLiteral("Claim Nbr"), bound<Toolkit::DBLineEdit>(this, QStringLiteral("edtClaimNbr"), claim, QStringLiteral("ClaimNbr")));
    form->addRow(contactLabel, contact);
    form->addRow(QStringLiteral("Claim From"), from);
    form->addRow(QStringLiteral("Notified On"), bound<Toolkit::DBDateEdit>(this, QStringLiteral("edtDate"), claim, QStringLiteral("Date")));
    form->addRow(QStringLiteral("Lodged On"), bound<Toolkit::DBDateEdit>(this, QStringLiteral("edtLodgedOn"), claim, QStringLiteral("LodgedOn")));
    form->addRow(QStringLiteral("Status"), status);
    form->addRow(QStringLiteral("Notes"), bound<Toolkit::DBMemo>(this, QStringLiteral("edtNotes"), claim, QStringLiteral("Notes")));
    layout->addLayout(form);
    layout->addWidget(closeButton(*this));
    // Comes last because it is given the dialog itself, and by now the controls under it have been
    // made.
    Toolkit::assignFieldAliases(this, Toolkit::installedFieldDictionary());
}
