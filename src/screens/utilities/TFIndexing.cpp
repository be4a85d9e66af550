/*
 * Edits the numbered sort indexes of one table, one index at a time, by moving field labels
 * between an available and a selected list. Execute finds the table, closes the related cursors
 * and loads index 1; it has to succeed before the editor is used. Choosing another number saves
 * the current index and then loads the next, and done saves the last one before the cursors are
 * reopened. The text of the index as loaded decides whether a save has anything to write, and a
 * flag makes sure the cursors are reopened once.
 */
#include "TFIndexing.h"

#include "FieldChoices.h"

#include "data/modules/CommonTables.h"
#include "data/posting/StaffPostRules.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "screens/main/GridFilters.h"
#include "screens/main/ModuleLookup.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Moves the field of that label from one list to the end of the other.
void moveField(QListWidget *from, QListWidget *to, const QString &label)
{
    // A label that is not in the source list is ignored, so nothing is added to the other side
    // either.
    const QList<QListWidgetItem *> found = from->findItems(label, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    // takeItem releases ownership, so the entry has to be deleted here. The label passed in by the
    // callers is a copy of its text and outlives it.
    delete from->takeItem(from->row(found.first()));
    to->addItem(label);
}

// Bounds both the button ids and the numbers chooseIndex accepts; numbering starts at 1.
constexpr int Indexes = 9;

// Gives null when the module, the name or the data set is not found, and also when the data set
// found is not a Table. For other numbers the kind is the number less 2, so 5 asks for kind 3.
Engine::Table *indexTable(int tableNumber)
{
    Engine::DataSet *found = nullptr;
    if (tableNumber == 1 || tableNumber == 2) {
        if (TCommonTables *common = ModuleLookup::commonTables())
            found = common->component(tableNumber == 1 ? QStringLiteral("FcomCompanyWork") : QStringLiteral("FcomContactWork"));
    } else {
        const QString name = Posting::StaffPostRules::indexTableOfKind(tableNumber - 2);
        found = name.isEmpty() ? nullptr : ModuleLookup::customDataSet(name);
    }
    return dynamic_cast<Engine::Table *>(found);
}

} // namespace

TFIndexing::TFIndexing(QWidget *parent)
    : QDialog(parent)
    , m_available(new QListWidget(this))
    , m_selected(new QListWidget(this))
    , m_buttons(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("FIndexing"));
    setWindowTitle(QStringLiteral("Define Indexes"));
    m_available->setObjectName(QStringLiteral("lstAvailable"));
    m_available->setSortingEnabled(true);
    m_selected->setObjectName(QStringLiteral("lstSelected"));
    auto *numbers = new QHBoxLayout;
    for (int n = 1; n <= Indexes; ++n) {
        auto *button = new QPushButton(QString::number(n), this);
        button->setObjectName(QStringLiteral("btnIndex%1").arg(n));
        button->setCheckable(true);
        button->setFixedWidth(32);
        // The id is the index number itself, so idClicked can be connected straight to
        // chooseIndex.
        m_buttons->addButton(button, n);
        numbers->addWidget(button);
    }
    numbers->addStretch();
    m_buttons->setExclusive(true);
    auto *add = new QPushButton(QStringLiteral(">"), this);
    add->setObjectName(QStringLiteral("btnAdd"));
    auto *remove = new QPushButton(QStringLiteral("<"), this);
    remove->setObjectName(QStringLiteral("btnRemove"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto *layout = new QGridLayout(this);
    layout->addLayout(numbers, 0, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Choose a field"), this), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Selected fields"), this), 1, 2);
    layout->addWidget(m_available, 2, 0, 3, 1);
    layout->addWidget(add, 3, 1);
    layout->addWidget(remove, 4, 1);
    layout->addWidget(m_selected, 2, 2, 3, 1);
    layout->addWidget(buttons, 5, 0, 1, 3);

    connect(m_buttons, &QButtonGroup::idClicked, this, &TFIndexing::chooseIndex);
    connect(add, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *entry = m_available->currentItem())
            addField(entry->text());
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *entry = m_selected->currentItem())
            removeField(entry->text());
    });
    connect(m_available, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *entry) { addField(entry->text()); });
    connect(m_selected, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *entry) { removeField(entry->text()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Covers a dialog destroyed without passing through done. The flag starts as true, so an editor
// that never closed any cursors reopens none.
TFIndexing::~TFIndexing()
{
    if (!m_reopened)
        if (TCommonTables *common = ModuleLookup::commonTables())
            common->OpenAllRelatedTables(m_closed);
}

// Both lookups come before anything is closed, so their failures leave nothing to restore.
bool TFIndexing::Execute(int tableNumber)
{
    m_table = indexTable(tableNumber);
    if (!m_table) {
        TovrinCommon::CallError(QStringLiteral("(42) Indexing not available!"));
        return false;
    }
    TCommonTables *common = ModuleLookup::commonTables();
    if (!common) {
        TovrinCommon::CallError(QStringLiteral("(42) Indexing not available!"));
        return false;
    }
    // The list of closed cursors is kept because the same ones must be handed back for reopening;
    // from here on every way out has to do that.
    m_closed = common->CloseAllRelatedTables(*m_table);
    m_reopened = false;
    try {
        // The table must be reachable for its indexes to change.
        if (!m_table->isActive())
            m_table->open();
        // Opening and closing the table serves as a probe for access. It also leaves the table
        // closed while its indexes are edited.
        m_table->close();
    } catch (const Engine::EngineError &error) {
        TovrinCommon::CallError(QStringLiteral("(41) ") + error.message()
                                + QStringLiteral("\r\rIndexes can only be changed when exclusive access can be attained.  "
                                                 "Ensure no other users are currently logged in!"));
        common->OpenAllRelatedTables(m_closed);
        // The cursors are open again at this point, so done and the destructor must not open them
        // a second time.
        m_reopened = true;
        return false;
    }
    m_available->clear();
    for (int i = 0; i < m_table->fieldCount(); ++i)
        if (FieldChoices::offered(*m_table->field(i)))
            m_available->addItem(FieldChoices::caption(*m_table, *m_table->field(i)));
    m_current = 0;
    // setChecked does not emit idClicked, so the first index is loaded by the direct call below.
    m_buttons->button(1)->setChecked(true);
    loadIndex(1);
    return true;
}

// Turns a label back into the field name that is stored in the index; empty when no offered field
// carries that label.
QString TFIndexing::fieldOfLabel(const QString &label) const
{
    const Engine::Field *field = m_table ? FieldChoices::offeredField(*m_table, label) : nullptr;
    return field ? field->fieldName() : QString();
}

// Does not save: the caller must have called saveIndex first, because the selected list is emptied
// here.
void TFIndexing::loadIndex(int n)
{
    while (m_selected->count() > 0) {
        const QString label = m_selected->item(0)->text();
        delete m_selected->takeItem(0);
        // The fields of the previous index become available again; the test prevents a second
        // entry with the same label.
        if (m_available->findItems(label, Qt::MatchExactly).isEmpty())
            m_available->addItem(label);
    }
    m_current = n;
    m_loaded.clear();
    if (!m_table)
        return;
    QStringList fields;
    try {
        // Index n sits at position n - 1, so index 3 is read from position 2. A position beyond
        // the end gives an empty list, and a failed read is treated the same way, as an index
        // without fields.
        fields = MainLists::sortIndexes(*m_table).value(n - 1);
    } catch (const Engine::EngineError &) {
        fields.clear();
    }
    for (const QString &name : fields) {
        const Engine::Field *field = m_table->findField(name);
        const QString label = field ? FieldChoices::caption(*m_table, *field) : name;
        m_selected->addItem(label);
        // Takes the label out of the available list, so a field cannot be chosen twice for one
        // index.
        for (QListWidgetItem *entry : m_available->findItems(label, Qt::MatchExactly))
            delete m_available->takeItem(m_available->row(entry));
    }
    // Kept in the form saveIndex builds, field names joined by semicolons such as "Code;Name", so
    // the two can be compared directly.
    m_loaded = fields.join(QLatin1Char(';'));
}

// Choosing the current index again does nothing, which keeps unsaved moves in the lists.
void TFIndexing::chooseIndex(int n)
{
    if (n < 1 || n > Indexes || n == m_current)
        return;
    saveIndex();
    // Needed when the call comes from code; after a click the button is already checked.
    m_buttons->button(n)->setChecked(true);
    loadIndex(n);
}

void TFIndexing::addField(const QString &label)
{
    moveField(m_available, m_selected, label);
}

void TFIndexing::removeField(const QString &label)
{
    moveField(m_selected, m_available, label);
}

void TFIndexing::saveIndex()
{
    if (!m_table || m_current < 1)
        return;
    QStringList fields;
    for (int i = 0; i < m_selected->count(); ++i)
        fields << fieldOfLabel(m_selected->item(i)->text());
    const QString text = fields.join(QLatin1Char(';'));
    // The order of the fields counts: "Name;Code" differs from "Code;Name" and is written. An
    // index left as it was loaded is not rebuilt.
    if (text == m_loaded)
        return;
    // The index name follows the current number, so index 3 is written as "idxSort3". With no
    // fields selected the text passed is empty.
    if (TCommonTables *common = ModuleLookup::commonTables())
        common->ModifyIndex(*m_table, text, QStringLiteral("idxSort%1").arg(m_current));
    // The saved text becomes the new reference, so a second save without further moves writes
    // nothing.
    m_loaded = text;
}

// The save must come before the reopening, since the index is changed while the related cursors
// are closed. The flag then tells the destructor that nothing is left to reopen.
void TFIndexing::done(int result)
{
    saveIndex();
    if (!m_reopened) {
        if (TCommonTables *common = ModuleLookup::commonTables())
            common->OpenAllRelatedTables(m_closed);
        m_reopened = true;
    }
    QDialog::done(result);
}
