/*
 * Lists alerts in an in-memory table, one row each, and lets the user pick one. The constructor
 * builds the table, the grid over it and the buttons; after that the caller adds a row for each
 * definition, puts the cursor on the first row and runs the dialog. Closing the dialog changes no
 * data here: the outcome is the dialog's result code together with the definition code of the row
 * the cursor is left on.
 */
#include "TFEmailChoice.h"

#include "RecordEmailGrids.h"

#include "email/TEmailTables.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct Event
{
    const char *field;
    const char *caption;
};
// The order here is the order of the words in the trigger text.
const Event Events[] = {{"recNew", "New"}, {"recDelete", "Delete"}, {"recModify", "Modify"}};

QString asText(const Engine::DataSet &dataSet, const char *field)
{
    return dataSet.fieldByName(QLatin1String(field))->asString();
}

} // namespace

TFEmailChoice::TFEmailChoice(QWidget *parent)
    : QDialog(parent)
    , m_choices(std::make_unique<Engine::MemTable>())
{
    setObjectName(QStringLiteral("FEmailChoice"));
    setWindowTitle(QStringLiteral("Email Choice"));
    Engine::MemTable &list = *m_choices;
    list.setName(QStringLiteral("memEmailChoice"));
    // Code merely numbers the rows of this list; the alert's own code sits in GroupCode, which is
    // what currentCode answers.
    list.addField(QStringLiteral("Code"), Engine::FieldType::AutoInc);
    list.addField(QStringLiteral("GroupCode"), Engine::FieldType::Integer);
    list.addField(QStringLiteral("Group"), Engine::FieldType::String, 50);
    list.addField(QStringLiteral("Type"), Engine::FieldType::String, 30)->setDisplayLabel(QStringLiteral("Auto Type"));
    list.addField(QStringLiteral("Queued"), Engine::FieldType::String, 30);
    list.addField(QStringLiteral("Status"), Engine::FieldType::String, 20);
    list.open();
    m_source = new Toolkit::DataSource(&list, this);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Choose an email group to view or change"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    m_grid = new Toolkit::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("gridEmailChoice"));
    m_grid->setDataSource(m_source);
    RecordEmail::assignGridSettings(*m_grid, list);
    m_grid->setRowSelect(true);
    m_grid->setMultiSelect(false);
    // The two code fields get no column, though currentCode still reads GroupCode from the current
    // row.
    m_grid->setColumns({{QStringLiteral("Group"), QStringLiteral("Group")},
                        {QStringLiteral("Type"), QStringLiteral("Auto Type")},
                        {QStringLiteral("Queued"), QStringLiteral("Queued")},
                        {QStringLiteral("Status"), QStringLiteral("Status")}});
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *display = new QPushButton(QStringLiteral("  &Display Email"), this);
    display->setObjectName(QStringLiteral("btnOK"));
    display->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("  &Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(display);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(display, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // gridEmailChoiceDblClick
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    resize(560, 300);
}

TFEmailChoice::~TFEmailChoice()
{
    // The data source is a child of the dialog, so the QObject base deletes it after the members
    // are gone. Detaching it here keeps it from pointing at a table that m_choices has already
    // freed.
    m_source->setDataSet(nullptr);
}

QString TFEmailChoice::triggerText(const Engine::DataSet &definition)
{
    // The date test comes first, so a definition that passes both tests reads as a date trigger.
    if (TEmailTables::IsAutoDateAlert(definition))
        return QStringLiteral("On Date Trigger");
    if (!TEmailTables::IsValueAlert(definition))
        return QStringLiteral("Manual");
    QStringList events;
    // With recNew and recModify set the result is "On Data New Modify"; with no event set the text
    // ends after "On Data ".
    for (const Event &event : Events)
        if (definition.fieldByName(QLatin1String(event.field))->asBoolean())
            events << QLatin1String(event.caption);
    return QStringLiteral("On Data ") + events.join(QLatin1Char(' '));
}

void TFEmailChoice::addDefinition(const Engine::DataSet &definition, Engine::DataSet &emails)
{
    const qint64 code = definition.fieldByName(QStringLiteral("Code"))->asInteger();
    Engine::MemTable &list = *m_choices;
    list.append();
    list.fieldByName(QStringLiteral("GroupCode"))->setValue(code);
    list.fieldByName(QStringLiteral("Group"))->setAsString(asText(definition, "Description"));
    list.fieldByName(QStringLiteral("Type"))->setAsString(triggerText(definition));
    // The Group field of the e-mails is matched against the definition's code. A hit leaves emails
    // on the found row, which the reads below depend on, so the caller's position in emails is not
    // kept.
    if (emails.locate(QStringLiteral("Group"), code)) {
        list.fieldByName(QStringLiteral("Queued"))
            ->setAsString(asText(emails, "QueueDate") + QLatin1Char(' ') + asText(emails, "QueueTime"));
        list.fieldByName(QStringLiteral("Status"))->setAsString(asText(emails, "Status"));
    } else {
        // Status stays unset for an alert without an e-mail.
        list.fieldByName(QStringLiteral("Queued"))->setAsString(QStringLiteral("New Entry"));
    }
    list.post();
}

void TFEmailChoice::showRows()
{
    m_choices->first();
}

// The dialog can be accepted with an empty list too, so a caller has to be ready for -1.
qint64 TFEmailChoice::currentCode() const
{
    if (m_choices->isEmpty())
        return -1;
    return m_choices->fieldByName(QStringLiteral("GroupCode"))->asInteger();
}
