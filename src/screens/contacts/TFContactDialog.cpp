/*
 * Builds the form for one new contact and hands the typed values back as a record; the contact
 * itself is not stored here. The factory set by install makes the dialog, Execute prefills three
 * boxes and runs it modally, and after a return of 1 the caller collects the entries with
 * values(), so the dialog must still exist then. The drop-down lists come from the common module's
 * data sets, and text missing from a list goes back to that module for a decision.
 */
#include "TFContactDialog.h"

#include "data/modules/CommonTables.h"
#include "screens/record/ComboLookup.h"
#include "shared/DataModule.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBLookupCombo.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

namespace {

// The length limit holds for text set by code too: a 45-character surname passed to Execute is cut
// to the 40 its box allows. The parent owns the box.
QLineEdit *lineEdit(QWidget *parent, const char *name, int length)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(length);
    return edit;
}

} // namespace

// A null common module is allowed: the boxes are still made, but without lists and without the
// not-in-list handling.
TFContactDialog::TFContactDialog(TCommonTables *common, QWidget *parent) : QDialog(parent), m_common(common)
{
    setObjectName(QStringLiteral("FContactDialog"));
    setWindowTitle(QStringLiteral("New Contact !"));
    auto *form = new QFormLayout(this);
    auto *heading = new QLabel(QStringLiteral("New Contact has been entered."), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    form->addRow(heading);
    // The boxes are made in the order of the rows below because Qt's default tab order follows
    // creation; a box created out of turn is also reached out of turn by the Tab key.
    m_surname = lineEdit(this, "edtSurname", 40);
    m_firstName = lineEdit(this, "edtFirstName", 25);
    m_title = listCombo("cmbTitle", "QcomTitle");
    m_otherNames = lineEdit(this, "edtOther", 40);
    m_preferredName = lineEdit(this, "edtPreferred", 25);
    m_position = lineEdit(this, "edtPosition", 30);
    m_email1 = lineEdit(this, "edtInternet1", 40);
    m_email2 = lineEdit(this, "edtInternet2", 40);
    m_linkingKey = lineEdit(this, "edtLinkingKey", 50);
    m_sex = listCombo("cmbSex", "QcomSex");
    m_birthDate = new Toolkit::DBDateEdit(this);
    m_birthDate->setObjectName(QStringLiteral("edtBirthDate"));
    m_company = new Toolkit::DBLookupCombo(this);
    m_company->setObjectName(QStringLiteral("cmbCompany"));
    m_company->setReadOnDemand(true); // every company: read when first dropped
    if (m_common) {
        m_company->setLookupDataSet(&m_common->dataSet(QStringLiteral("FcomCompanyWork")));
        // Unlike the other lists, this one has a Code as its value and shows the Name, and
        // values() returns the Code.
        m_company->setLookupField(QStringLiteral("Code"));
        m_company->setDisplayFields({QStringLiteral("Name")});
        connect(m_company, &Toolkit::DBLookupCombo::notInList, this, [this](const QString &text, bool *accept) {
            Custom::ComboLookup lookup(*m_company);
            m_common->CompanyNotInList(lookup, text, *accept);
            m_company->setEditText(text);
        });
    }
    m_category = listCombo("cmbCategory", "QcomCategory");
    const struct
    {
        const char *label;
        QWidget *box;
    } rows[] = {{"Surname:", m_surname},         {"First Name:", m_firstName},   {"Title:", m_title},
                {"Other:", m_otherNames},        {"Preferred:", m_preferredName}, {"Position:", m_position},
                {"Internet 1:", m_email1},       {"Internet 2:", m_email2},       {"Linking Key:", m_linkingKey},
                {"Sex:", m_sex},                 {"Birth Date:", m_birthDate},    {"Company:", m_company},
                {"Category:", m_category}};
    for (const auto &row : rows)
        form->addRow(QLatin1String(row.label), row.box);
    auto *footer = new QLabel(QStringLiteral("Press OK to accept or Cancel to abort"), this);
    footer->setObjectName(QStringLiteral("lblFooter"));
    form->addRow(footer);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK accepts whatever the boxes hold, so a caller must expect empty values.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    m_surname->setFocus();
}

// The description is both key and display here, so values() can take these boxes by their text,
// including typing that matches no entry.
Toolkit::DBLookupCombo *TFContactDialog::listCombo(const char *name, const char *list)
{
    auto *combo = new Toolkit::DBLookupCombo(this);
    combo->setObjectName(QLatin1String(name));
    if (!m_common)
        return combo;
    combo->setLookupDataSet(&m_common->dataSet(QLatin1String(list)));
    combo->setLookupField(QStringLiteral("DescriptionLong"));
    combo->setDisplayFields({QStringLiteral("DescriptionLong")});
    // A missing entry is added to the list (as the right allows) and the box keeps the typing.
    connect(combo, &Toolkit::DBLookupCombo::notInList, this, [this, combo](const QString &text, bool *accept) {
        Custom::ComboLookup lookup(*combo);
        m_common->NotInList(lookup, text, *accept);
        combo->setEditText(text);
    });
    return combo;
}

void TFContactDialog::install()
{
    // The module is looked up each time a dialog is made, not when the factory is set, so install
    // does not need the module to exist yet. A null from the cast is allowed by the constructor.
    CommonData::ContactDialog::setFactory([] {
        auto *common = dynamic_cast<TCommonTables *>(DataModule::named(QStringLiteral("TCommonTables")));
        return std::make_unique<TFContactDialog>(common, QApplication::activeWindow());
    });
}

// Fills the three boxes the caller already has values for and leaves the others as they are.
// Returns 1 for OK and 2 for Cancel, Escape or the window's close button.
int TFContactDialog::Execute(const QString &surname, const QString &firstName, const QString &title)
{
    m_surname->setText(surname.trimmed());
    m_firstName->setText(firstName.trimmed());
    m_title->setEditText(title.trimmed());
    m_surname->setFocus();
    return exec() == QDialog::Accepted ? 1 : 2;
}

CommonData::ContactDialogValues TFContactDialog::values() const
{
    CommonData::ContactDialogValues shown;
    shown.surname = m_surname->text().trimmed();
    shown.firstName = m_firstName->text().trimmed();
    shown.title = m_title->currentText().trimmed();
    shown.otherNames = m_otherNames->text().trimmed();
    shown.preferredName = m_preferredName->text().trimmed();
    shown.sex = m_sex->currentText().trimmed();
    shown.birthDate = m_birthDate->text().trimmed();
    // An empty variant converts to 0, so a box without a value gives company code 0.
    shown.companyCode = m_company->value().toLongLong();
    shown.jobPosition = m_position->text().trimmed();
    shown.emailAddress = m_email1->text().trimmed();
    shown.emailAddress2 = m_email2->text().trimmed();
    shown.category = m_category->currentText().trimmed();
    shown.linkingKey = m_linkingKey->text().trimmed();
    return shown;
}
