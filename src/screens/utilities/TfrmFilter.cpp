/*
 * Edits a filter string as a grid of conditions. setUp splits the string into the work table
 * m_rows, and showRows builds the grid from it. A later change in the grid goes through storeRow,
 * which writes the record and redraws the row from it with showRow. Grid row and record are tied
 * by the record's Code, kept in the name cell's user role. The m_showing flag marks changes made
 * by the code itself, so they are not stored as edits. btnOkClick stores the rows again, checks
 * and joins them, and accepts when the result parses; addField needs setUp to have run first.
 */
#include "TfrmFilter.h"

#include "FieldChoices.h"

#include "data/filters/FilterString.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/FilterOperators.h"
#include "toolkit/GridColours.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The work table's columns, in the order the filter string's parts come.
struct WorkColumn
{
    const char *name;
    Engine::FieldType type;
    // Text length; the AutoInc and Boolean columns give 0.
    int size;
};
// appendRow writes its parts by position from fldName on, so a column moved or inserted here must
// move in the lists setUp and addField build as well.
const WorkColumn WorkColumns[] = {
    {"Code", Engine::FieldType::AutoInc, 0},    {"fldName", Engine::FieldType::String, 25},
    {"fldType", Engine::FieldType::String, 1},  {"DisplayName", Engine::FieldType::String, 25},
    {"CaseSensitive", Engine::FieldType::Boolean, 0}, {"Op1", Engine::FieldType::String, 5},
    {"Criteria1", Engine::FieldType::String, 150}, {"AndOrFlag", Engine::FieldType::String, 3},
    {"Op2", Engine::FieldType::String, 5},      {"Criteria2", Engine::FieldType::String, 150},
};

// ColCount sizes the grid and ends the loops over it, so a new column goes before it, with its
// caption at the same place in GridCaptions.
enum GridColumn { ColName, ColCase, ColOp1, ColValue1, ColAndOr, ColOp2, ColValue2, ColCount };

const char *const GridCaptions[] = {"Field", "CaseSens?", "Operator", "Value", "AND/OR", "Operator", "Value"};
// The empty entry has to stay first: a value that is not found gives index -1, which qMax turns
// into 0, the empty choice.
const char *const BooleanValues[] = {"", "False", "No", "True", "Yes"};

// The operator code is the first three characters without blanks: "<> Not Equal" gives "<>". An
// item that starts with three blanks gives the empty code.
QString codeOf(const QString &item)
{
    return item.left(3).trimmed();
}

// Reads from the record the table stands on, so the caller must position it first.
QString text(Engine::DataSet &rows, const char *name)
{
    return rows.fieldByName(QLatin1String(name))->asString();
}

} // namespace

TfrmFilter::TfrmFilter(QWidget *parent)
    : QDialog(parent)
    , m_fields(new QListWidget(this))
    , m_grid(new QTableWidget(0, ColCount, this))
{
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("Edit Filter Selection"));
    resize(900, 380);
    m_fields->setObjectName(QStringLiteral("lstFields"));
    // The captions are sorted by text, so list positions do not match field positions in the
    // table; addField therefore looks a field up by its caption.
    m_fields->setSortingEnabled(true);
    m_grid->setObjectName(QStringLiteral("grdSelected"));
    QStringList captions;
    for (const char *caption : GridCaptions)
        captions << QLatin1String(caption);
    m_grid->setHorizontalHeaderLabels(captions);
    QPalette colours = m_grid->palette();
    colours.setColor(QPalette::Highlight, Toolkit::GridColours::instance().gridHighlight());
    colours.setColor(QPalette::HighlightedText, Qt::white);
    m_grid->setPalette(colours);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *add = new QPushButton(QStringLiteral(">"), this);
    add->setObjectName(QStringLiteral("btnAdd"));
    add->setToolTip(QStringLiteral("Add the field"));
    auto *remove = new QPushButton(QStringLiteral("<"), this);
    remove->setObjectName(QStringLiteral("btnRemove"));
    remove->setToolTip(QStringLiteral("Remove the condition"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *fieldsColumn = new QVBoxLayout;
    fieldsColumn->addWidget(new QLabel(QStringLiteral("Choose a field"), this));
    fieldsColumn->addWidget(m_fields);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(add);
    moves->addWidget(remove);
    moves->addStretch();
    auto *gridColumn = new QVBoxLayout;
    gridColumn->addWidget(new QLabel(QStringLiteral("Selected fields"), this));
    gridColumn->addWidget(m_grid);
    auto *lists = new QHBoxLayout;
    lists->addLayout(fieldsColumn, 1);
    lists->addLayout(moves);
    lists->addLayout(gridColumn, 4);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(buttons);

    // An empty list has no current item, and the button then does nothing.
    connect(add, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *current = m_fields->currentItem())
            addField(current->text());
    });
    connect(m_fields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { addField(item->text()); });
    connect(remove, &QPushButton::clicked, this, &TfrmFilter::removeCurrentRow);
    // A double-click removes the condition in the name column alone, because in the value columns
    // it starts editing the cell.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == ColName)
            removeCurrentRow();
    });
    // The signal also fires when showRow fills cells. Without the flag, a half-built row would be
    // stored over its record.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_showing)
            storeRow(item->row());
    });
    // btnOkClick calls accept itself when the values pass, so the button is not wired to accept
    // and a refusal leaves the window open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { btnOkClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The work table must be open before setUp empties and fills it.
    createWorkTable();
}

TfrmFilter::~TfrmFilter() = default;

// The index on Code makes a walk from first to eof follow the order in which conditions were
// added. addField relies on this when it takes the last grid row as the new one.
void TfrmFilter::createWorkTable()
{
    m_rows.setName(QStringLiteral("memFilter"));
    for (const WorkColumn &column : WorkColumns)
        m_rows.addField(QLatin1String(column.name), column.type, column.size);
    m_rows.setIndexFieldNames(QStringLiteral("Code"));
    m_rows.open();
}

// Keeps a pointer to the table, not a copy, so the table must outlive later calls of addField.
void TfrmFilter::setUp(const QString &filterString, Engine::DataSet &table)
{
    m_table = &table;
    m_fields->clear();
    for (int i = 0; i < table.fieldCount(); ++i)
        if (FieldChoices::offered(*table.field(i)))
            m_fields->addItem(FieldChoices::caption(table, *table.field(i)));
    // Selecting the first caption lets the add button work at once.
    if (m_fields->count() > 0)
        m_fields->setCurrentRow(0);
    // As wide as the longest caption beside its scroll bar (within reason); the conditions take the rest.
    const int captions = m_fields->sizeHintForColumn(0) + m_fields->verticalScrollBar()->sizeHint().width()
                         + 2 * m_fields->frameWidth();
    // A computed width of 90 becomes 120 and one of 400 becomes 320; values between are kept.
    m_fields->setFixedWidth(qBound(120, captions, 320));
    // Drops the conditions of an earlier setUp, so the window can be filled again.
    m_rows.emptyTable();
    // The case flag travels as text because appendRow takes strings; it turns "True" back into a
    // Boolean.
    for (const CustomData::FilterCondition &condition : CustomData::splitFilterString(filterString))
        appendRow({condition.fieldName, condition.typeLetter, condition.caption,
                   condition.caseSensitive ? QStringLiteral("True") : QStringLiteral("False"), condition.op1,
                   condition.value1, condition.conjunction, condition.op2, condition.value2});
    showRows();
}

// Part i goes into field i + 1, as field 0 is the self-numbering Code. A shorter list leaves the
// later fields unset: addField passes four parts, so the operators, values and conjunction start
// out blank.
void TfrmFilter::appendRow(const QStringList &parts)
{
    m_rows.append();
    for (int i = 0; i < parts.size(); ++i) {
        Engine::Field *field = m_rows.field(i + 1);
        if (field->dataType() == Engine::FieldType::Boolean)
            field->setAsBoolean(parts.at(i) == QLatin1String("True"));
        else
            field->setAsString(parts.at(i));
    }
    m_rows.post();
}

int TfrmFilter::rowCount() const
{
    return m_grid->rowCount();
}

// A caption that offers no field, or a call before setUp, changes nothing.
void TfrmFilter::addField(const QString &caption)
{
    const Engine::Field *field = m_table ? FieldChoices::offeredField(*m_table, caption) : nullptr;
    if (!field)
        return;
    appendRow({field->fieldName(), CustomData::fieldTypeLetter(field->dataType()), caption, QStringLiteral("False")});
    showRows();
    // The new condition has no operator yet, so the cursor goes there. Until one is chosen,
    // storeRow clears the row's values.
    m_grid->setCurrentCell(m_grid->rowCount() - 1, ColOp1);
}

// locate both finds the record and moves the work table onto it, which is what makes deleteRecord
// hit the right condition. With no current row, currentRow is -1 and nothing happens.
void TfrmFilter::removeCurrentRow()
{
    const int row = m_grid->currentRow();
    if (row < 0 || !m_rows.locate(QStringLiteral("Code"), m_grid->item(row, ColName)->data(Qt::UserRole)))
        return;
    m_rows.deleteRecord();
    showRows();
}

// Rebuilds the whole grid from the work table, so what is not yet stored there is lost. The flag
// stays set until the rows are complete.
void TfrmFilter::showRows()
{
    m_showing = true;
    m_grid->setRowCount(0);
    m_rows.first();
    while (!m_rows.eof()) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        auto *name = new QTableWidgetItem(text(m_rows, "DisplayName"));
        // The name cell is read-only because it stands for the record, whose key it carries.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        // storeRow and removeCurrentRow find the record by this key, not by its row number.
        name->setData(Qt::UserRole, m_rows.fieldByName(QStringLiteral("Code"))->value());
        m_grid->setItem(row, ColName, name);
        auto *caseFlag = new QTableWidgetItem;
        caseFlag->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        m_grid->setItem(row, ColCase, caseFlag);
        const QString type = text(m_rows, "fldType");
        QStringList operators;
        // The field's type letter decides which operators are offered, the same ones in both
        // operator columns.
        TovrinCommon::AssignValidOperators(operators, type);
        for (int column : {int(ColOp1), int(ColOp2)}) {
            auto *combo = new QComboBox(m_grid);
            combo->addItems(operators);
            m_grid->setCellWidget(row, column, combo);
            // The handler looks for the row that holds this combo when the change comes, so it
            // needs no stored row number.
            connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] {
                if (m_showing)
                    return;
                for (int r = 0; r < m_grid->rowCount(); ++r)
                    if (m_grid->cellWidget(r, ColOp1) == combo || m_grid->cellWidget(r, ColOp2) == combo)
                        storeRow(r);
            });
        }
        auto *andOr = new QComboBox(m_grid);
        // The empty entry stands first, so index 0 means that there is no second condition.
        andOr->addItems({QString(), QStringLiteral("AND"), QStringLiteral("OR")});
        m_grid->setCellWidget(row, ColAndOr, andOr);
        connect(andOr, &QComboBox::currentIndexChanged, this, [this, andOr] {
            for (int r = 0; !m_showing && r < m_grid->rowCount(); ++r)
                if (m_grid->cellWidget(r, ColAndOr) == andOr)
                    storeRow(r);
        });
        // Needs the three combos and the case cell in place and the work table on this record. It
        // also creates the value cells, so painting comes after it.
        showRow(row);
        paintRow(row);
        m_rows.next();
    }
    // The operator lists show their whole words ("<> Not Equal").
    for (int column : {int(ColOp1), int(ColOp2)})
        m_grid->resizeColumnToContents(column);
    m_showing = false;
    if (m_grid->rowCount() > 0 && m_grid->currentRow() < 0)
        m_grid->setCurrentCell(0, ColOp1);
}

// The program's list colours, as its data grids have them.
void TfrmFilter::paintRow(int row)
{
    const QBrush background(Toolkit::GridColours::instance().alternateRow(row, true));
    // Columns that hold a combo have no item and are passed over.
    for (int column = 0; column < ColCount; ++column)
        if (QTableWidgetItem *cell = m_grid->item(row, column))
            cell->setBackground(background);
}

// The row's widgets from its work-table row (the table is on that row).
void TfrmFilter::showRow(int row)
{
    // The old state is restored, not simply cleared: within showRows the flag must stay set for
    // the remaining rows.
    const bool wasShowing = m_showing;
    m_showing = true;
    const QString type = text(m_rows, "fldType");
    m_grid->item(row, ColCase)->setCheckState(m_rows.fieldByName(QStringLiteral("CaseSensitive"))->asBoolean()
                                                  ? Qt::Checked
                                                  : Qt::Unchecked);
    const struct
    {
        int column;
        const char *field;
    } operators[] = {{ColOp1, "Op1"}, {ColOp2, "Op2"}};
    for (const auto &entry : operators) {
        auto *combo = static_cast<QComboBox *>(m_grid->cellWidget(row, entry.column));
        const QString code = text(m_rows, entry.field).trimmed();
        // A code that is not among the operators for this type falls back to the first entry.
        int index = 0;
        for (int i = 0; i < combo->count(); ++i)
            if (codeOf(combo->itemText(i)) == code)
                index = i;
        combo->setCurrentIndex(index);
    }
    auto *andOr = static_cast<QComboBox *>(m_grid->cellWidget(row, ColAndOr));
    // The stored text is trimmed and put in capitals, so "and " finds "AND"; unknown text shows
    // the empty entry.
    andOr->setCurrentIndex(qMax(0, andOr->findText(text(m_rows, "AndOrFlag").trimmed().toUpper())));
    fillValueCell(row, ColValue1, type, text(m_rows, "Criteria1"));
    fillValueCell(row, ColValue2, type, text(m_rows, "Criteria2"));
    m_showing = wasShowing;
}

// Type "B" gets a drop-down list and other types an editable cell. A cell or combo already there
// is reused, as storeRow comes back here through showRow, possibly while that very combo is
// reporting its change.
void TfrmFilter::fillValueCell(int row, int column, const QString &type, const QString &value)
{
    if (type != QLatin1String("B")) {
        if (QTableWidgetItem *item = m_grid->item(row, column))
            item->setText(value);
        else
            m_grid->setItem(row, column, new QTableWidgetItem(value));
        return;
    }
    auto *pick = qobject_cast<QComboBox *>(m_grid->cellWidget(row, column));
    if (!pick) {
        pick = new QComboBox(m_grid);
        for (const char *entry : BooleanValues)
            pick->addItem(QLatin1String(entry));
        m_grid->setCellWidget(row, column, pick);
        connect(pick, &QComboBox::currentIndexChanged, this, [this, pick] {
            for (int r = 0; !m_showing && r < m_grid->rowCount(); ++r)
                if (m_grid->cellWidget(r, ColValue1) == pick || m_grid->cellWidget(r, ColValue2) == pick)
                    storeRow(r);
        });
    }
    // MatchFixedString ignores case, so a stored "true" selects "True".
    pick->setCurrentIndex(qMax(0, pick->findText(value, Qt::MatchFixedString)));
}

// The row's widgets into its work-table row, with the "Clear" rules.
void TfrmFilter::storeRow(int row)
{
    // Besides refusing a row without a record, locate puts the work table on the record that the
    // writes and showRow below use.
    if (row < 0 || row >= m_grid->rowCount()
        || !m_rows.locate(QStringLiteral("Code"), m_grid->item(row, ColName)->data(Qt::UserRole)))
        return;
    // Operator columns give the code, other combos their shown text, and a cell with neither
    // widget nor item gives an empty string.
    auto cellText = [this, row](int column) {
        if (auto *combo = qobject_cast<QComboBox *>(m_grid->cellWidget(row, column)))
            return column == ColOp1 || column == ColOp2 ? codeOf(combo->currentText()) : combo->currentText();
        QTableWidgetItem *item = m_grid->item(row, column);
        return item ? item->text() : QString();
    };
    QString op1 = cellText(ColOp1), value1 = cellText(ColValue1), andOr = cellText(ColAndOr);
    QString op2 = cellText(ColOp2), value2 = cellText(ColValue2);
    // The second half counts only when both operators are set. With "=" and 5 first, then AND, no
    // operator and 9, the AND and the 9 are dropped and "= 5" remains. Without a first operator,
    // the first value goes too.
    if (op2.isEmpty() || op1.isEmpty()) {
        andOr.clear();
        op2.clear();
        value2.clear();
    }
    if (op1.isEmpty())
        value1.clear();
    m_rows.edit();
    m_rows.fieldByName(QStringLiteral("CaseSensitive"))->setAsBoolean(m_grid->item(row, ColCase)->checkState() == Qt::Checked);
    m_rows.fieldByName(QStringLiteral("Op1"))->setAsString(op1);
    m_rows.fieldByName(QStringLiteral("Criteria1"))->setAsString(value1);
    m_rows.fieldByName(QStringLiteral("AndOrFlag"))->setAsString(andOr);
    m_rows.fieldByName(QStringLiteral("Op2"))->setAsString(op2);
    m_rows.fieldByName(QStringLiteral("Criteria2"))->setAsString(value2);
    m_rows.post();
    // Redrawing from the record makes the cleared parts vanish from the grid as well. showRow sets
    // the flag, so this does not call storeRow again.
    showRow(row);
}

// A value of which other than 2 means the first operator. A code that is not listed leaves the
// choice as it was, and a row outside the grid has no combo and is ignored.
void TfrmFilter::setOperator(int row, int which, const QString &code)
{
    auto *combo = qobject_cast<QComboBox *>(m_grid->cellWidget(row, which == 2 ? ColOp2 : ColOp1));
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i)
        if (codeOf(combo->itemText(i)) == code)
            combo->setCurrentIndex(i);
    // Changing the index already stores the row through the combo's signal; this call covers the
    // case where the index stayed the same.
    storeRow(row);
}

// Set the matching operator first: storeRow empties a value whose operator is missing.
void TfrmFilter::setValue(int row, int which, const QString &value)
{
    const int column = which == 2 ? ColValue2 : ColValue1;
    if (auto *pick = qobject_cast<QComboBox *>(m_grid->cellWidget(row, column)))
        pick->setCurrentIndex(qMax(0, pick->findText(value, Qt::MatchFixedString)));
    else if (QTableWidgetItem *item = m_grid->item(row, column))
        item->setText(value);
    storeRow(row);
}

// Call this after both operators are set, since storeRow clears the conjunction while either is
// empty. The text is matched with its case, so "and" selects the empty entry.
void TfrmFilter::setConjunction(int row, const QString &conjunction)
{
    if (auto *andOr = qobject_cast<QComboBox *>(m_grid->cellWidget(row, ColAndOr)))
        andOr->setCurrentIndex(qMax(0, andOr->findText(conjunction)));
    storeRow(row);
}

// m_result changes only after the checks have passed, so a refused OK leaves the earlier result in
// place.
bool TfrmFilter::btnOkClick()
{
    // Applies the clearing rules to rows untouched since setUp too, before the records are read.
    for (int row = 0; row < m_grid->rowCount(); ++row)
        storeRow(row);
    QList<CustomData::FilterCondition> conditions;
    m_rows.first();
    while (!m_rows.eof()) {
        CustomData::FilterCondition condition;
        condition.fieldName = text(m_rows, "fldName");
        condition.typeLetter = text(m_rows, "fldType");
        condition.caption = text(m_rows, "DisplayName");
        condition.caseSensitive = m_rows.fieldByName(QStringLiteral("CaseSensitive"))->asBoolean();
        condition.op1 = text(m_rows, "Op1");
        condition.value1 = text(m_rows, "Criteria1");
        condition.conjunction = text(m_rows, "AndOrFlag");
        condition.op2 = text(m_rows, "Op2");
        condition.value2 = text(m_rows, "Criteria2");
        // A condition without a first operator skips the check, as storeRow has emptied its
        // values, but it still goes into the string.
        if (!condition.op1.trimmed().isEmpty()) {
            for (const QString &value : {condition.value1, condition.value2}) {
                const QString problem = CustomData::filterValueProblem(condition.typeLetter, value);
                if (!problem.isEmpty()) {
                    TovrinCommon::CallError(condition.caption + QStringLiteral(": ") + problem);
                    // Stops at the first unusable value, so one message is shown per attempt.
                    return false;
                }
            }
        }
        conditions << condition;
        m_rows.next();
    }
    const QString result = CustomData::joinFilterString(conditions);
    // Parsing serves as a test here: its result is not used, but an error it throws keeps the
    // window open.
    try {
        CustomData::ParseFilterString(result);
    } catch (const Engine::EngineError &error) {
        TovrinCommon::CallError(error.message());
        return false;
    }
    // Set before accept, so that code reacting to the closing window can already read
    // filterString.
    m_result = result;
    accept();
    return true;
}
