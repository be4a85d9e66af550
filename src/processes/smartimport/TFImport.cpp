/*
 * Builds the modal dialog in which import definitions are chosen, created, edited and deleted,
 * working on the row the shared definitions cursor stands on. loadCurrent copies that row into the
 * widgets and m_layout; the field buttons change m_layout first, and showLists then redraws both
 * lists from it. Separator, quote and the fixed flag are written as they change, while the field
 * list and file path wait for saveCurrent, which has to run before the cursor leaves the row.
 * m_loading marks the times when the code itself fills widgets, so that their change signals write
 * nothing back.
 */
#include "TFImport.h"

#include "ImportDefinitions.h"
#include "ImportWidgets.h"

#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "shared/catalogue/ImportFields.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Suggestions only: both combos are editable, so a stored or typed value outside these lists is
// still shown and saved.
const char *const separators[] = {",", "@", "#", "$", "%", "^", "&", "*", "|", ";", ":"};
const char *const quotes[] = {"", "\"", "'"};

constexpr int DialogWidth = 451, DialogHeight = 480;
constexpr int DefinitionLines = 10;
// The DisplayDialog answer that lets deleteDefinition go on; any other result leaves the
// definition alone.
constexpr int ResultYes = 6;

// Returns the pointer it was given with its own type, so a widget can be created, named and
// assigned in one expression.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QToolButton *button(const char *name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *result = named(new QToolButton(parent), name);
    result->setText(text);
    ImportWidgets::setHint(result, hint);
    return result;
}

} // namespace

TFImport::TFImport(Engine::DataSet &definitions, QWidget *parent)
    : QDialog(parent)
    , m_definitions(definitions)
{
    setObjectName(QStringLiteral("FImport"));
    setWindowTitle(QStringLiteral("Smart Import Facility Specification"));
    resize(DialogWidth, DialogHeight);
    setModal(true);
    // The widgets have to exist before loadCurrent fills them below.
    build();
    TovrinCommon::Guarded(QStringLiteral("ImportForm.FormShow"), [this] {
        // The definition the cursor is on (the panel's choice) is the one shown.
        if (!m_definitions.isActive())
            m_definitions.open();
        else
            m_definitions.refresh();
        loadCurrent();
    });
}

TFImport::~TFImport() = default;

void TFImport::build()
{
    auto *top = new QGridLayout;
    wwDBLookupCombo1 = named(new QComboBox(this), "wwDBLookupCombo1");
    wwDBLookupCombo1->setEditable(true);
    // Enter on an unknown name must not add a list item by itself; chooseDefinition creates the
    // definition and the list is then refilled from the table.
    wwDBLookupCombo1->setInsertPolicy(QComboBox::NoInsert);
    wwDBLookupCombo1->setMaxVisibleItems(DefinitionLines);
    SpeedButton7 = button("SpeedButton7", QStringLiteral("Delete"), QStringLiteral("Delete|Deletes current record"), this);
    FilenameEdit1 = named(new QLineEdit(this), "FilenameEdit1");
    auto *browse = button("FilenameEdit1Browse", QStringLiteral("..."), QStringLiteral("Browse"), this);
    top->addWidget(new QLabel(QStringLiteral("Definition"), this), 0, 0);
    top->addWidget(wwDBLookupCombo1, 0, 1);
    top->addWidget(SpeedButton7, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("File Loc"), this), 1, 0);
    top->addWidget(FilenameEdit1, 1, 1);
    top->addWidget(browse, 1, 2);

    auto *kind = new QHBoxLayout;
    rbFixedLength = named(new QRadioButton(QStringLiteral("Fixed Length?"), this), "rbFixedLength");
    rbVariable = named(new QRadioButton(QStringLiteral("Variable Length?"), this), "rbVariable");
    cbVariableSeparator = named(new QComboBox(this), "cbVariableSeparator");
    cbVariableSeparator->setEditable(true);
    for (const char *separator : separators)
        cbVariableSeparator->addItem(QLatin1String(separator));
    cbQuote = named(new QComboBox(this), "cbQuote");
    cbQuote->setEditable(true);
    for (const char *quote : quotes)
        cbQuote->addItem(QLatin1String(quote));
    lblSeparator = new QLabel(QStringLiteral("Separator:"), this);
    lblQuote = new QLabel(QStringLiteral("Quoted:"), this);
    kind->addWidget(rbFixedLength);
    kind->addWidget(rbVariable);
    kind->addWidget(lblSeparator);
    kind->addWidget(cbVariableSeparator);
    kind->addWidget(lblQuote);
    kind->addWidget(cbQuote);

    dxDBGrid1 = named(new QTreeWidget(this), "dxDBGrid1");
    dxDBGrid1->setHeaderLabels({QStringLiteral("Available Fields")});
    dxDBGrid1->setRootIsDecorated(false);
    dxDBGrid2 = named(new QTreeWidget(this), "dxDBGrid2");
    dxDBGrid2->setHeaderLabels({QStringLiteral("Chosen Fields"), QStringLiteral("Length")});
    dxDBGrid2->setRootIsDecorated(false);
    // Double click is left out of the triggers because the itemDoubleClicked handler decides by
    // column what it means.
    dxDBGrid2->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    dxDBGrid2->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    btnOn = button("btnOn", QStringLiteral(">"), QStringLiteral("Add field"), this);
    btnOff = button("btnOff", QStringLiteral("<"), QStringLiteral("Remove field"), this);
    btnUp = button("btnUp", QStringLiteral("Up"), QStringLiteral("Move record up"), this);
    btnDown = button("btnDown", QStringLiteral("Down"), QStringLiteral("Move record down"), this);
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QToolButton *each : {btnOff, btnOn, btnUp, btnDown})
        buttons->addWidget(each);
    buttons->addStretch();
    auto *lists = new QHBoxLayout;
    lists->addWidget(dxDBGrid1, 1);
    lists->addLayout(buttons);
    lists->addWidget(dxDBGrid2, 1);

    auto *page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(kind);
    page->addLayout(lists, 1);

    // Picking from the list and finishing typing both end in chooseDefinition. One choice may
    // raise both signals; the second then finds the name already current and does nothing.
    connect(wwDBLookupCombo1, &QComboBox::activated, this,
            [this](int index) { chooseDefinition(wwDBLookupCombo1->itemText(index)); });
    connect(wwDBLookupCombo1->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { chooseDefinition(wwDBLookupCombo1->currentText()); });
    connect(SpeedButton7, &QToolButton::clicked, this, &TFImport::deleteDefinition);
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QString(), FilenameEdit1->text());
        if (!chosen.isEmpty())
            FilenameEdit1->setText(chosen);
    });
    // clicked comes from the user only, not from setChecked, so loading a definition doesn't write
    // its fixed flag back.
    connect(rbFixedLength, &QRadioButton::clicked, this, [this] { setFixed(true); });
    connect(rbVariable, &QRadioButton::clicked, this, [this] { setFixed(false); });
    // Stores a combo's text in the given column at every change, each typed character included.
    // currentTextChanged also fires for setCurrentText, hence the m_loading test. The connection
    // is made after the combos got their items, because the first item added to an empty combo
    // already changes its text.
    const auto writeCombo = [this](const QString &column, QComboBox *combo) {
        connect(combo, &QComboBox::currentTextChanged, this, [this, column](const QString &text) {
            if (!m_loading)
                TovrinCommon::Guarded(QStringLiteral("ImportForm.") + column,
                                      [&] { ImportDefinitions::setValue(m_definitions, column, text); });
        });
    };
    writeCombo(QStringLiteral("Separator"), cbVariableSeparator);
    writeCombo(QStringLiteral("QuoteLetter"), cbQuote);
    connect(btnOn, &QToolButton::clicked, this, [this] {
        if (QTreeWidgetItem *item = dxDBGrid1->currentItem())
            addField(item->data(0, Qt::UserRole).toString());
    });
    connect(dxDBGrid1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { addField(item->data(0, Qt::UserRole).toString()); });
    connect(btnOff, &QToolButton::clicked, this, &TFImport::removeCurrentField);
    // A double click on a caption takes the field back; on a width it edits the width.
    connect(dxDBGrid2, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 0)
            removeCurrentField();
        else if (rbFixedLength->isChecked())
            dxDBGrid2->editItem(item, column);
    });
    connect(btnUp, &QToolButton::clicked, this, [this] { moveCurrentField(-1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { moveCurrentField(1); });
    // Takes an edited width into m_layout; text that isn't a number arrives as 0. The item's row
    // serves as the field's index, which holds because showLists adds the rows in the order of
    // m_layout.chosen().
    connect(dxDBGrid2, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (!m_loading && column == 1)
            m_layout.setLength(dxDBGrid2->indexOfTopLevelItem(item), item->text(1).toInt());
    });
}

// Refills the combo from the table and ends with the cursor on the definition it started from,
// since the other methods read and write whatever row the cursor is on. Clearing and filling raise
// neither activated nor editingFinished, so chooseDefinition isn't called from here.
void TFImport::fillDefinitions()
{
    const QString current = ImportDefinitions::current(m_definitions).description;
    wwDBLookupCombo1->clear();
    wwDBLookupCombo1->addItems(ImportDefinitions::descriptions(m_definitions));
    ImportDefinitions::find(m_definitions, current);
    wwDBLookupCombo1->setCurrentText(current);
}

void TFImport::loadCurrent()
{
    m_loading = true;
    // A copy taken before fillDefinitions works with the cursor, so the values below all belong to
    // the same definition.
    const ImportDefinitions::Definition definition = ImportDefinitions::current(m_definitions);
    m_layout.load(definition.fieldList);
    fillDefinitions();
    FilenameEdit1->setText(definition.directoryFileLoc);
    cbVariableSeparator->setCurrentText(definition.separator);
    cbQuote->setCurrentText(definition.quoteLetter);
    // Qt keeps the two buttons exclusive and won't uncheck the checked one directly. With fixed
    // false and rbFixedLength checked, the first call changes nothing and the second one switches
    // both, so both calls are needed.
    rbFixedLength->setChecked(definition.fixed);
    rbVariable->setChecked(!definition.fixed);
    showFixedState();
    showLists();
    m_loading = false;
}

// Writes the field list, fixed flag and file path to the cursor's row. With no definitions there
// is no row to take them, and the entries are dropped.
void TFImport::saveCurrent()
{
    if (m_definitions.isEmpty())
        return;
    ImportDefinitions::saveLayout(m_definitions, m_layout.fieldList(), rbFixedLength->isChecked(),
                                  FilenameEdit1->text());
}

// Switches to the named definition, creating it when the name is unknown. A blank name or the
// current one is ignored, so the edits in progress aren't reloaded over.
void TFImport::chooseDefinition(const QString &description)
{
    const QString name = description.trimmed();
    if (name.isEmpty() || name == ImportDefinitions::current(m_definitions).description)
        return;
    TovrinCommon::Guarded(QStringLiteral("ImportForm.wwDBLookupCombo1CloseUp"), [&] {
        // Must come before find or create: once the cursor has moved, the old definition's fields
        // and path would be written into the other row.
        saveCurrent();
        if (!ImportDefinitions::find(m_definitions, name))
            ImportDefinitions::create(m_definitions, name);
        loadCurrent();
    });
}

void TFImport::deleteDefinition()
{
    const QString name = ImportDefinitions::current(m_definitions).description;
    if (m_definitions.isEmpty())
        return;
    QVariant none;
    if (TovrinCommon::DisplayDialog(0, QStringLiteral("Delete?"),
                                    QStringLiteral("Delete the import definition %1?").arg(name), QString(), QString(),
                                    false, none)
        != ResultYes)
        return;
    // No saveCurrent here, as the edited row is the one going away; loadCurrent then shows the row
    // the cursor is left on.
    TovrinCommon::Guarded(QStringLiteral("ImportForm.SpeedButton7Click"), [&] {
        ImportDefinitions::remove(m_definitions);
        loadCurrent();
    });
}

void TFImport::setFixed(bool fixed)
{
    rbFixedLength->setChecked(fixed);
    rbVariable->setChecked(!fixed);
    TovrinCommon::Guarded(QStringLiteral("ImportForm.rbFixedLengthMouseUp"),
                          [&] { ImportDefinitions::setValue(m_definitions, QStringLiteral("FixedFlag"), fixed); });
    showFixedState();
}

// Widths matter only for fixed length and separator and quote only for variable length, so the
// width column is hidden or the other four widgets are disabled accordingly.
void TFImport::showFixedState()
{
    const bool fixed = rbFixedLength->isChecked();
    dxDBGrid2->setColumnHidden(1, !fixed);
    for (QWidget *widget : std::initializer_list<QWidget *>{lblSeparator, lblQuote, cbVariableSeparator, cbQuote})
        widget->setEnabled(!fixed);
}

void TFImport::addField(const QString &fld)
{
    if (m_layout.add(fld)) {
        showLists();
        // The redraw has replaced the items, so the selection is set again, on the last row.
        setCurrentChosen(m_layout.count() - 1);
    }
}

void TFImport::removeCurrentField()
{
    const int index = currentChosen();
    if (m_layout.remove(index)) {
        showLists();
        // Keeps the selection at the same place, or on the new last row. With 4 fields, removing
        // index 1 selects the field that followed it, removing index 3 selects 2; after the only
        // field goes, the index is -1 and nothing is selected.
        setCurrentChosen(std::min(index, m_layout.count() - 1));
    }
}

void TFImport::moveCurrentField(int step)
{
    const int index = currentChosen();
    if (index < 0)
        return;
    // The layout returns the field's index after the move, so the selection follows the field and
    // repeated clicks carry it further.
    const int moved = step < 0 ? m_layout.moveUp(index) : m_layout.moveDown(index);
    showLists();
    setCurrentChosen(moved);
}

// The selected row as an index into the chosen fields, or -1 when no row is current.
int TFImport::currentChosen() const
{
    return dxDBGrid2->indexOfTopLevelItem(dxDBGrid2->currentItem());
}

void TFImport::setCurrentChosen(int index)
{
    if (QTreeWidgetItem *item = dxDBGrid2->topLevelItem(index))
        dxDBGrid2->setCurrentItem(item);
}

void TFImport::showLists()
{
    // The old value is kept and put back at the end because loadCurrent calls this with the flag
    // already set; plain false there would end its loading state early.
    const bool loading = std::exchange(m_loading, true);
    const int available = dxDBGrid1->indexOfTopLevelItem(dxDBGrid1->currentItem());
    dxDBGrid1->clear();
    for (const QString &name : m_layout.available()) {
        // The row shows the caption, while the field name needed by addField travels in the item's
        // UserRole data.
        auto *item = new QTreeWidgetItem(dxDBGrid1, {Catalogue::importFieldCaption(name)});
        item->setData(0, Qt::UserRole, name);
    }
    if (QTreeWidgetItem *item = dxDBGrid1->topLevelItem(std::clamp(available, 0, dxDBGrid1->topLevelItemCount() - 1)))
        dxDBGrid1->setCurrentItem(item);
    dxDBGrid2->clear();
    for (const ImportLayout::ChosenField &field : m_layout.chosen()) {
        auto *item = new QTreeWidgetItem(dxDBGrid2, {field.fldDesc, QString::number(field.length)});
        item->setData(0, Qt::UserRole, field.fld);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    btnOff->setEnabled(m_layout.count() > 0);
    btnOn->setEnabled(dxDBGrid1->topLevelItemCount() > 0);
    m_loading = loading;
}

// accept and reject both pass through here, so the layout and path are saved however the dialog is
// closed, with no way to discard them.
void TFImport::done(int result)
{
    TovrinCommon::Guarded(QStringLiteral("ImportForm.FormClose"), [this] { saveCurrent(); });
    QDialog::done(result);
}
