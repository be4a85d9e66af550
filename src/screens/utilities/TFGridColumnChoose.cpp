/*
 * Lets the user pick which of a list's data set fields appear as columns, holding the choice in
 * two list widgets until the window closes. Execute must run first: it fills both lists from the
 * target widget and its data set and keeps a snapshot of the displayed captions. The buttons and
 * double clicks then only move entries between the lists. Closing goes through done, which calls
 * applyChoice to compare with the snapshot and rebuild the widget's columns, or to keep the window
 * open.
 */
#include "TFGridColumnChoose.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/Progress.h"
#include "screens/main/GridFilters.h"
#include "screens/main/ModuleLookup.h"
#include "toolkit/FieldCaption.h"
#include "toolkit/GridSettings.h"
#include "toolkit/ListColumns.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Holds the field name behind the caption; applying the choice goes by this name, so two fields
// with the same caption stay apart.
constexpr int FieldRole = Qt::UserRole;

} // namespace

TFGridColumnChoose::TFGridColumnChoose(QWidget *parent)
    : QDialog(parent)
    , m_displayed(new QListWidget(this))
    , m_notDisplayed(new QListWidget(this))
    , m_fieldLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("FGridColumnChoose"));
    setWindowTitle(QStringLiteral("Columns"));
    m_displayed->setObjectName(QStringLiteral("lstDisplayed"));
    m_notDisplayed->setObjectName(QStringLiteral("lstNotDisplayed"));
    // Only this side sorts by caption; the displayed side must keep the order of the columns.
    m_notDisplayed->setSortingEnabled(true);
    m_fieldLabel->setObjectName(QStringLiteral("lblField"));
    auto *includeButton = new QPushButton(QStringLiteral("< Include"), this);
    includeButton->setObjectName(QStringLiteral("btnInclude"));
    auto *removeButton = new QPushButton(QStringLiteral("Remove >"), this);
    removeButton->setObjectName(QStringLiteral("btnRemove"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Displayed"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Not Displayed"), this), 0, 2);
    layout->addWidget(m_displayed, 1, 0, 4, 1);
    layout->addWidget(includeButton, 2, 1);
    layout->addWidget(removeButton, 3, 1);
    layout->addWidget(m_notDisplayed, 1, 2, 4, 1);
    layout->addWidget(m_fieldLabel, 5, 0, 1, 3);
    layout->addWidget(buttons, 6, 0, 1, 3);

    connect(includeButton, &QPushButton::clicked, this, &TFGridColumnChoose::include);
    connect(removeButton, &QPushButton::clicked, this, &TFGridColumnChoose::remove);
    connect(m_notDisplayed, &QListWidget::itemDoubleClicked, this, &TFGridColumnChoose::include);
    connect(m_displayed, &QListWidget::itemDoubleClicked, this, &TFGridColumnChoose::remove);
    // The current item is null once this list has been emptied, and the label is then blanked.
    connect(m_notDisplayed, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        m_fieldLabel->setText(current ? current->text() + QStringLiteral("  ^ ") + current->data(FieldRole).toString()
                                      : QString());
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Can be called again for another list: both lists and the snapshot are rebuilt from scratch.
void TFGridColumnChoose::Execute(QWidget *list)
{
    m_list = list;
    m_dataSet = MainLists::listDataSet(list);
    m_displayed->clear();
    m_notDisplayed->clear();
    Engine::DataSet *dictionary = ModuleLookup::fieldDictionary();
    QStringList shown;
    for (const Toolkit::GridColumn &column : Toolkit::listColumns(list)) {
        // A column may have no field behind it in the data set. Its own caption wins, then the
        // field's caption, and last the field name turned into words.
        const Engine::Field *field = m_dataSet ? m_dataSet->findField(column.fieldName) : nullptr;
        const QString caption = !column.caption.isEmpty() ? column.caption
                                : field                  ? Toolkit::fieldCaption(*m_dataSet, *field, dictionary)
                                                         : Toolkit::nameInWords(column.fieldName);
        auto *entry = new QListWidgetItem(caption, m_displayed);
        entry->setData(FieldRole, column.fieldName);
        // Upper case on both sides makes the comparison below ignore the case of field names.
        shown << column.fieldName.toUpper();
    }
    for (int i = 0; m_dataSet && i < m_dataSet->fieldCount(); ++i) {
        const Engine::Field &field = *m_dataSet->field(i);
        // Fields with a tag above 2 are not offered. A column already shown is listed above
        // whatever its tag, so such a field can be taken out here but is not offered at the next
        // Execute.
        if (field.tag() > 2 || shown.contains(field.fieldName().toUpper()))
            continue;
        // The location level fields keep their own label over any alias.
        const QString caption = field.fieldName().contains(QLatin1String("LocLevelDescription"), Qt::CaseInsensitive)
            ? Toolkit::fieldCaption(field)
            : Toolkit::fieldCaption(*m_dataSet, field, dictionary);
        auto *entry = new QListWidgetItem(caption, m_notDisplayed);
        entry->setData(FieldRole, field.fieldName());
    }
    // A current row in each list lets the buttons work at once, since move does nothing without
    // one.
    for (QListWidget *entries : {m_displayed, m_notDisplayed})
        if (entries->count() > 0)
            entries->setCurrentRow(0);
    // Must come after the lists are filled, as applyChoice measures changes against it.
    m_before = captions();
}

QStringList TFGridColumnChoose::captions() const
{
    QStringList texts;
    for (int i = 0; i < m_displayed->count(); ++i)
        texts << m_displayed->item(i)->text();
    return texts;
}

// Moves the current entry itself, so its field name travels with it. takeItem gives up ownership
// and addItem hands it to the other list. The neighbour becomes current, so repeated clicks work
// down the list: taking row 2 of three leaves two entries, and row 1 is selected.
void TFGridColumnChoose::move(QListWidget *from, QListWidget *to)
{
    const int row = from->currentRow();
    if (row < 0)
        return;
    QListWidgetItem *entry = from->takeItem(row);
    to->addItem(entry);
    to->setCurrentItem(entry);
    if (from->count() > 0)
        from->setCurrentRow(qMin(row, from->count() - 1));
}

void TFGridColumnChoose::include()
{
    move(m_notDisplayed, m_displayed);
}

void TFGridColumnChoose::remove()
{
    move(m_displayed, m_notDisplayed);
}

// An unchanged choice, or a list that no longer exists, returns true without touching anything.
// The comparison includes the order: with A and B shown, removing and including A gives "B;A" and
// counts as a change, yet the columns stay A, B because both are still present in the widget.
bool TFGridColumnChoose::applyChoice()
{
    if (captions().join(QLatin1Char(';')) == m_before.join(QLatin1Char(';')) || !m_list || !m_dataSet)
        return true;
    if (m_displayed->count() == 0) {
        TovrinCommon::DialogErrorMessage(
            QStringLiteral("You must display at least one column. Please select a column before exiting"));
        return false;
    }
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 0, 0, 0, QStringLiteral("Updating"), true);
    // Repainting and data set notifications are held back while the columns are replaced; the
    // matching calls below turn them on again.
    m_list->setUpdatesEnabled(false);
    m_dataSet->disableControls();
    TovrinCommon::Guarded(QStringLiteral("FGridColumnChoose.Close"), [this] {
        QStringList hidden;
        for (int i = 0; i < m_notDisplayed->count(); ++i)
            hidden << m_notDisplayed->item(i)->data(FieldRole).toString().toUpper();
        QList<Toolkit::GridColumn> kept;
        QStringList present;
        // Surviving columns are carried over as they were read, in the widget's present order,
        // which preserves their settings. Those whose field sits in the other list are dropped.
        for (const Toolkit::GridColumn &column : Toolkit::listColumns(m_list))
            if (!hidden.contains(column.fieldName.toUpper())) {
                kept << column;
                present << column.fieldName.toUpper();
            }
        Engine::DataSet *dictionary = ModuleLookup::fieldDictionary();
        for (int i = 0; i < m_displayed->count(); ++i) {
            const QString field = m_displayed->item(i)->data(FieldRole).toString();
            // Only fields without a column get a new one, so these follow the surviving columns in
            // the order of the displayed list.
            if (!present.contains(field.toUpper()))
                kept << Toolkit::makeGridColumn(*m_dataSet, dictionary, field);
        }
        Toolkit::setListColumns(m_list, kept);
    });
    m_dataSet->enableControls();
    m_list->setUpdatesEnabled(true);
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), false);
    return true;
}

// QDialog's accept and reject both end here, so the Close button, Escape and the window's close
// box all apply the choice. When it is refused the base call is skipped and the dialog stays open.
void TFGridColumnChoose::done(int result)
{
    if (applyChoice())
        QDialog::done(result);
}
