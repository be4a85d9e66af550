/*
 * Shows two lists of a user entry's locations or areas and lets rows be moved between them,
 * writing the outcome to the access table. The constructor sorts the lookup rows into two
 * in-memory tables according to the access keys already stored, then puts a grid over each. Moving
 * a row up changes only memory, while moving one down also removes its access row straight away.
 * The keys in the selected table are handed over once, by finish, which runs from done or, failing
 * that, from the destructor. The arrow buttons and a double-click in a grid lead to the same two
 * move methods.
 */
#include "TFChooseEntries.h"

#include "SecurityEntries.h"

#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Admin {

namespace {

constexpr int NameLength = 50;

// Makes an empty in-memory list of codes and names. The fields are declared before open, and
// addEntry and takeCurrent rely on exactly these two field names.
void defineList(Engine::MemTable &list, const QString &name)
{
    list.setName(name);
    list.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
    list.addField(QStringLiteral("Name"), Engine::FieldType::String, NameLength);
    list.open();
}

void addEntry(Engine::MemTable &list, qint64 code, const QString &name)
{
    list.append();
    list.fieldByName(QStringLiteral("Code"))->setValue(code);
    list.fieldByName(QStringLiteral("Name"))->setAsString(name);
    list.post();
}

// The current entry of a list taken out of it: false when the list is empty.
bool takeCurrent(Engine::MemTable &list, qint64 &code, QString &name)
{
    // On an empty list code and name are left as the caller set them, so the result has to be
    // tested before they are used.
    if (list.isEmpty())
        return false;
    // Both values are read before the deletion, since afterwards the current row is a different
    // one or none.
    code = list.fieldByName(QStringLiteral("Code"))->value().toLongLong();
    name = list.fieldByName(QStringLiteral("Name"))->asString();
    list.deleteRecord();
    return true;
}

Toolkit::DataGrid *makeGrid(const QString &name, Toolkit::DataSource *source, QWidget *parent)
{
    auto *grid = new Toolkit::DataGrid(parent);
    grid->setObjectName(name);
    grid->setDataSource(source);
    grid->setColumns({{QStringLiteral("Name"), QStringLiteral("Name")}});
    // Whole-row selection fits the moves, which act on the current record of the table behind the
    // grid and not on a cell.
    grid->setRowSelect(true);
    grid->setEditable(false);
    return grid;
}

} // namespace

TFChooseEntries::TFChooseEntries(Engine::DataSet &entries, Engine::DataSet &access, const QString &userCode,
                                 int keyType, QWidget *parent)
    : QDialog(parent)
    , m_access(access)
    , m_userCode(userCode)
    , m_keyType(keyType)
{
    setObjectName(QStringLiteral("TFChooseEntries"));
    setWindowTitle(QStringLiteral("Select Accessible Security ")
                   + (keyType == SecurityEntries::AccessLocation ? QStringLiteral("Locations") : QStringLiteral("Areas")));
    defineList(memNotSelected, QStringLiteral("memNotSelected"));
    defineList(memSelected, QStringLiteral("memSelected"));
    // The lists are filled before the data sources are attached, so the grids start with the
    // finished content.
    fill(entries);

    m_notSelectedSource = new Toolkit::DataSource(&memNotSelected, this);
    m_selectedSource = new Toolkit::DataSource(&memSelected, this);
    grdNotSelected = makeGrid(QStringLiteral("grdNotSelected"), m_notSelectedSource, this);
    grdSelected = makeGrid(QStringLiteral("grdSelected"), m_selectedSource, this);
    connect(grdNotSelected->view(), &QAbstractItemView::doubleClicked, this, [this] { moveUp(); });
    connect(grdSelected->view(), &QAbstractItemView::doubleClicked, this, [this] { moveDown(); });

    btnUp = new QToolButton(this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setArrowType(Qt::UpArrow);
    btnUp->setToolTip(QStringLiteral("Move record up"));
    btnDown = new QToolButton(this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setArrowType(Qt::DownArrow);
    btnDown->setToolTip(QStringLiteral("Move record down"));
    // One's own access is not changed here.
    const bool own = userCode == AppState::instance().userCode;
    // The enabled state of the buttons is also the lock that moveUp and moveDown test, so
    // disabling them blocks the double-click route as well.
    btnUp->setEnabled(!own);
    btnDown->setEnabled(!own);
    connect(btnUp, &QToolButton::clicked, this, &TFChooseEntries::moveUp);
    connect(btnDown, &QToolButton::clicked, this, &TFChooseEntries::moveDown);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *moves = new QHBoxLayout;
    moves->addStretch();
    moves->addWidget(btnUp);
    moves->addWidget(btnDown);
    moves->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Selected"), this));
    layout->addWidget(grdSelected);
    layout->addLayout(moves);
    layout->addWidget(new QLabel(QStringLiteral("Not Selected"), this));
    layout->addWidget(grdNotSelected);
    layout->addWidget(buttons);
}

TFChooseEntries::~TFChooseEntries()
{
    // This covers a dialog destroyed without passing through done. It has to come first, as it
    // reads memSelected.
    finish();
    // The grids go before the tables they show.
    delete grdNotSelected;
    delete grdSelected;
    delete m_notSelectedSource;
    delete m_selectedSource;
}

// Splits the lookup by the stored keys. With keys 3 and 7 stored and a lookup of 3, 5 and 7, "Not
// Selected" gets 5 and "Selected" gets 3 and 7. Without a Code field or an open lookup, "Not
// Selected" stays empty.
void TFChooseEntries::fill(Engine::DataSet &entries)
{
    const QList<qint64> chosen = SecurityEntries::accessKeys(m_access, m_userCode, m_keyType);
    const Engine::Field *code = entries.findField(QStringLiteral("Code"));
    const Engine::Field *name = entries.findField(QStringLiteral("NameWithParents"));
    if (!name)
        name = entries.findField(QStringLiteral("Name"));
    QHash<qint64, QString> names;
    if (code && entries.isActive()) {
        for (const auto &row : entries.rowsAt(1, entries.recordCount())) {
            const qint64 key = row.values.value(code->index()).toLongLong();
            const QString text = name ? row.values.value(name->index()).toString() : QString();
            names.insert(key, text);
            if (!chosen.contains(key))
                addEntry(memNotSelected, key, text);
        }
    }
    // Going through the stored keys, not the lookup, keeps a key that the lookup lacks: it appears
    // with an empty name and is still passed on by finish.
    for (qint64 key : chosen)
        addEntry(memSelected, key, names.value(key));
    memNotSelected.first();
    memSelected.first();
}

void TFChooseEntries::moveUp()
{
    if (!btnUp->isEnabled())
        return;
    qint64 code = 0;
    QString name;
    if (takeCurrent(memNotSelected, code, name))
        addEntry(memSelected, code, name);
}

// The entry changes lists in memory first and its access row is removed afterwards, so reopening
// the dialog is not needed to see the result.
void TFChooseEntries::moveDown()
{
    if (!btnDown->isEnabled())
        return;
    qint64 code = 0;
    QString name;
    if (!takeCurrent(memSelected, code, name))
        return;
    addEntry(memNotSelected, code, name);
    TovrinCommon::Guarded(QStringLiteral("EntriesChoose.MoveDown"),
                          [&] { SecurityEntries::removeAccess(m_access, m_userCode, code, m_keyType); });
}

void TFChooseEntries::done(int result)
{
    finish();
    QDialog::done(result);
}

void TFChooseEntries::finish()
{
    if (m_finished)
        return;
    // The flag is set before the work, so the destructor does not repeat what done has already
    // started. The keys collected below include those stored from the beginning, not just the
    // newly selected ones.
    m_finished = true;
    QList<qint64> keys;
    const int code = memSelected.fieldByName(QStringLiteral("Code"))->index();
    for (const auto &row : memSelected.rowsAt(1, memSelected.recordCount()))
        keys << row.values.value(code).toLongLong();
    TovrinCommon::Guarded(QStringLiteral("EntriesChoose.FormClose"),
                          [&] { SecurityEntries::appendAccess(m_access, m_userCode, keys, m_keyType); });
}

} // namespace Admin
