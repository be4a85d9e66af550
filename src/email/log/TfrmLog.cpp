/*
 * Shows the run log's model in a table and the details of the current row in a text box beneath
 * it. The details column is hidden in the table and read straight from the model. A change of row,
 * a change of data and a reset of the model all lead to showCurrentDetails, so the box follows a
 * run while it is still writing. The merge and send buttons only call the functions the owner has
 * put in.
 */
#include "TfrmLog.h"

#include "RunLog.h"

#include "foundation/MessageDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int YesResult = 6;

} // namespace

TfrmLog::TfrmLog(RunLog &log, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_log(log)
    , m_grid(new QTableView(this))
    , m_details(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(tr("Log"));

    auto *buttons = new QHBoxLayout;
    // One row per button, in display order; a null handler creates the button but keeps it hidden.
    const struct
    {
        const char *name;
        const char *text;
        void (TfrmLog::*handler)();
    } commands[] = {{"btnClearLog", "Clear Log", &TfrmLog::btnClearLogClick},
                    {"btnInspector", "Inspector", nullptr},
                    {"Button1", "Merge", &TfrmLog::Button1Click},
                    {"Button2", "Send", &TfrmLog::Button2Click},
                    {"btnClose", "Close", &TfrmLog::btnCloseClick}};
    for (const auto &command : commands) {
        auto *button = new QPushButton(tr(command.text), this);
        button->setObjectName(QLatin1String(command.name));
        if (command.handler)
            connect(button, &QPushButton::clicked, this, command.handler);
        else
            button->hide();
        buttons->addWidget(button);
    }
    buttons->addStretch();

    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The model goes in first: setModel gives the view its columns and a new selection model,
    // which the hiding of a column and the connection below depend on.
    m_grid->setModel(&m_log);
    m_grid->setColumnHidden(RunLog::Details, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_details->setObjectName(QStringLiteral("DBMemo1"));
    m_details->setReadOnly(true);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmLog::showCurrentDetails);
    connect(&m_log, &QAbstractItemModel::dataChanged, this, &TfrmLog::showCurrentDetails);
    // A reset clears the current row without currentRowChanged, so without this connection the box
    // would keep the text of a cleared run.
    connect(&m_log, &QAbstractItemModel::modelReset, this, &TfrmLog::showCurrentDetails);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(tr("   EMail Processing Runs"), this));
    layout->addWidget(m_grid, 2);
    layout->addWidget(new QLabel(tr("   Log Details"), this));
    layout->addWidget(m_details, 1);
    resize(640, 480);
}

void TfrmLog::btnClearLogClick()
{
    QVariant unused;
    if (TovrinCommon::DisplayDialog(0, QStringLiteral("Confirm"), QStringLiteral("Are you sure you want to clear the log?"),
                                    QString(), QString(), false, unused)
        == YesResult)
        m_log.clear();
}

void TfrmLog::Button1Click()
{
    // Calling an empty std::function throws, so a click does nothing until the owner has set it.
    if (mergeNow)
        mergeNow();
}

void TfrmLog::Button2Click()
{
    if (sendNow)
        sendNow();
}

void TfrmLog::btnCloseClick()
{
    close();
}

void TfrmLog::showCurrentDetails()
{
    const QModelIndex current = m_grid->currentIndex();
    // Goes by the row alone, as the current cell lies in one of the visible columns; with no
    // current row the box is emptied.
    m_details->setPlainText(current.isValid() ? m_log.index(current.row(), RunLog::Details).data().toString() : QString());
}
