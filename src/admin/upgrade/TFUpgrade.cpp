/*
 * Builds the small fixed-size window that shows how far an upgrade has come, and repaints it while
 * the upgrade keeps the GUI thread busy. Entries are added unticked, then ticked in order through
 * an index that the caller owns; the star line shows life in between. Ticking and adding a star
 * both end by running pending events, because no event loop turns during the work and the change
 * would otherwise stay unpainted.
 */
#include "TFUpgrade.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace Admin {

TFUpgrade *TFUpgrade::FUpgrade = nullptr;

namespace {

// Tested before a star is added: a line of 35 stars still grows to 36, and the call after that
// starts again at one.
constexpr int StarLimit = 35;

QLabel *blueLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    return label;
}

} // namespace

TFUpgrade::TFUpgrade(QWidget *parent)
    : QFrame(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("FUpgrade"));
    setFixedSize(278, 209);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(2);
    setStyleSheet(QStringLiteral("#FUpgrade { border: 2px solid grey; }"));

    auto *top = new QWidget(this);
    top->setAutoFillBackground(true);
    QPalette white = top->palette();
    white.setColor(QPalette::Window, Qt::white);
    top->setPalette(white);
    m_line1 = blueLine(QStringLiteral("Upgrade is now in progress.  Do not interrupt. "), top);
    m_line1->setObjectName(QStringLiteral("txtLine1"));
    m_line2 = blueLine(QStringLiteral("Upgrade may take time so please be patient."), top);
    m_line2->setObjectName(QStringLiteral("txtLine2"));
    auto *topLayout = new QVBoxLayout(top);
    topLayout->addWidget(m_line1);
    topLayout->addWidget(m_line2);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("clbUpgrade"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    QPalette face = m_list->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    m_list->setPalette(face);

    m_work = new QLabel(this);
    m_work->setObjectName(QStringLiteral("lblWork"));
    QFont bold = m_work->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    m_work->setFont(bold);
    m_work->setStyleSheet(QStringLiteral("color: red;"));

    auto *layout = new QVBoxLayout(this);
    // The margins match the 2-pixel border, so the child widgets do not paint over it.
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(top);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_work);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TFUpgrade::~TFUpgrade()
{
    // The pointer does not own the window. It is cleared only when it names this one, so
    // destroying another instance leaves the registered window reachable.
    if (FUpgrade == this)
        FUpgrade = nullptr;
}

void TFUpgrade::CreateEntry(const QString &text)
{
    auto *item = new QListWidgetItem(text, m_list);
    item->setFlags(Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
}

void TFUpgrade::TickEntry(int &index)
{
    // With three entries, index 2 ticks the last and becomes 3; further calls then change neither
    // the list nor the index.
    if (index < 0 || index >= m_list->count())
        return;
    m_list->item(index)->setCheckState(Qt::Checked);
    ++index;
    letPendingEventsRun();
}

void TFUpgrade::UpgradeProgress()
{
    const QString stars = m_work->text();
    m_work->setText(stars.size() > StarLimit ? QStringLiteral("*") : stars + QLatin1Char('*'));
    letPendingEventsRun();
}

void TFUpgrade::DoCompleted()
{
    m_line1->setText(QStringLiteral("Upgrade Completed"));
    m_line1->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    m_line2->hide();
}

void TFUpgrade::letPendingEventsRun()
{
    // Clicks and keys are held back, not discarded, so no input handler runs in the middle of an
    // upgrade step.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace Admin
