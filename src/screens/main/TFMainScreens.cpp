/*
 * Fills the main window's record-kind selector and opens the record window of the kind chosen
 * there. AssignAvailableScreens numbers the kinds it lists from 1 and stores that number in
 * FormInfo[k].SelectorPosition, while the combo counts its items from 0. COptionSelectChange turns
 * the chosen item back into a kind through that number, then swaps to a kind already open or
 * closes the open window and creates a new one. The selector therefore has to be filled before a
 * choice can be resolved, and list and numbers must change together.
 */
#include "TFMain.h"

#include "AllowScreen.h"
#include "KindLists.h"
#include "RecordWindowHost.h"
#include "ScreenState.h"

#include "foundation/ErrorReport.h"
#include "foundation/Progress.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/utilities/TPictureComboBox.h"
#include "toolkit/DataSource.h"

#include <QComboBox>
#include <QMdiArea>
#include <QPainter>
#include <QPixmap>

namespace {

// The selector's picture of a kind: a coloured tile with the kind's number.
QIcon kindIcon(int kind)
{
    // There is one colour for each kind from 0 to 12. Any other number is drawn in the colour of
    // kind 0, so a new kind needs an entry here and a higher limit in the test below.
    static const QColor colours[] = {Qt::darkGray, QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0),
                                     QColor(0x15, 0x65, 0xc0), QColor(0x15, 0x65, 0xc0), QColor(0x15, 0x65, 0xc0),
                                     QColor(0xc6, 0x28, 0x28), QColor(0xef, 0x6c, 0x00), QColor(0x6a, 0x1b, 0x9a),
                                     QColor(0x00, 0x83, 0x8f), QColor(0x55, 0x8b, 0x2f), QColor(0x4e, 0x34, 0x2e),
                                     QColor(0x37, 0x47, 0x4f)};
    QPixmap tile(16, 16);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colours[kind >= 0 && kind <= 12 ? kind : 0]);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(tile.rect(), 3, 3);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(tile.rect(), Qt::AlignCenter, QString::number(kind));
    return QIcon(tile);
}

} // namespace

bool TFMain::Check(int kind) const
{
    // The range is tested first because FormInfo is read only for a valid index.
    return kind >= 0 && kind <= TovrinCommon::NumberOfScreens && TovrinCommon::FormInfo[kind].Open;
}

void TFMain::AssignAvailableScreens()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.AssignAvailableScreens"), [this] {
        m_selector->clear();
        QList<QPixmap> pictures;
        // The pictures are indexed by kind, from 0, and not by place in the list.
        for (int k = 0; k <= 12; ++k)
            pictures << kindIcon(k).pixmap(16, 16);
        auto *pictureBox = qobject_cast<TPictureComboBox *>(m_selector);
        if (pictureBox)
            pictureBox->setImageList(pictures);
        // Rows are counted with kind 0 among them, so 5 records give the kinds 1 to 4. An inactive
        // table gives 0 and leaves the selector empty.
        const int kinds = qMin(m_memForm.isActive() ? m_memForm.recordCount() : 0, TovrinCommon::NumberOfScreens + 1);
        int listed = 0;
        for (int k = 1; k < kinds; ++k) {
            TSubFormInfo &info = TovrinCommon::FormInfo[k];
            if (!info.Visible)
                continue;
            QAction *index = item(QStringLiteral("MIndexCustom%1").arg(k));
            QAction *screen = item(QStringLiteral("MScreen%1").arg(k));
            // Both menu items are hidden before the availability test, so a kind that is no longer
            // available loses the items an earlier call had shown.
            if (index)
                index->setVisible(false);
            if (screen)
                screen->setVisible(false);
            if (!AdministrationServices::KindAvailable(k))
                continue;
            // Only listed kinds are numbered: if kind 1 is unavailable and kind 2 is available,
            // kind 2 gets position 1, item index 0 and menu tag 1001.
            const int n = ++listed;
            info.SelectorPosition = n;
            // The picture combo takes the caption and the picture's number in one text, parted by
            // a bar.
            if (pictureBox)
                pictureBox->addPictureItem(QStringLiteral("%1|%2").arg(info.Name).arg(k));
            else
                m_selector->addItem(kindIcon(k), info.Name);
            if (screen) {
                screen->setText(info.Name);
                screen->setProperty("tag", 1000 + n);
                screen->setVisible(true);
            }
            if (index) {
                index->setText(info.Name);
                index->setVisible(true);
            }
        }
        m_selector->setMaxVisibleItems(qMax(1, listed));
        // A combo box selects its first item when it is filled from empty, so the selection is
        // cleared to leave no kind chosen.
        m_selector->setCurrentIndex(-1);
    });
}

// Windows menu items and commands 1001-1050: the selector's item, chosen and opened.
void TFMain::openSelectorItem(int index)
{
    // The index counts from 0; one outside the list is ignored and leaves the selection alone.
    if (index < 0 || index >= m_selector->count())
        return;
    m_selector->setCurrentIndex(index);
    COptionSelectChange();
}

void TFMain::COptionSelectChange()
{
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Wait"), true);
    setUpdatesEnabled(false);
    // The work runs in a lambda so that its early returns still reach the lines below that turn
    // painting on again and finish the progress bar.
    TovrinCommon::Guarded(QStringLiteral("MainForm.COptionSelectChange"), [this] {
        const int position = m_selector->currentIndex() + 1;
        int kind = -1;
        for (int k = 0; k <= TovrinCommon::NumberOfScreens; ++k)
            if (TovrinCommon::FormInfo[k].SelectorPosition == position)
                kind = k; // the last match wins
        // No match leaves -1, and kind 0 is never opened from here.
        if (kind <= 0)
            return;
        if (Check(kind)) {
            m_host->Swap(kind);
            return;
        }
        QString refusal;
        // Permission is asked before the open window is touched, so a refusal leaves that window
        // as it was.
        if (!Custom::AllowScreen(refusal, kind)) {
            TovrinCommon::CallError(QStringLiteral("(C13) ") + refusal);
            m_selector->setCurrentIndex(-1);
            return;
        }
        if (m_host->window() && m_host->Close())
            OptionsChange(1);
        if (m_host->window()) {
            // The open window refused to close: the selector shows its kind again.
            const int open = m_host->openKind();
            // Positions count from 1 and items from 0, so a kind at position 3 is item 2.
            m_selector->setCurrentIndex(open > 0 ? TovrinCommon::FormInfo[open].SelectorPosition - 1 : -1);
            return;
        }
        if (QAction *formDisplay = item(QStringLiteral("IconFormDisplay")))
            formDisplay->setEnabled(true);
        item(QStringLiteral("MAddChild"))->setVisible(true);
        item(QStringLiteral("MDeleteChild"))->setVisible(true);
        if (TovrinCommon::FormInfo[kind].Custom)
            return; // custom kinds have a hook of their own, which does nothing
        // The current kind and its slot are set before the window is created, and both go back to
        // 0 if creation fails.
        AppState::instance().currentRecordKind = kind;
        ScreenState &screen = ScreenState::instance();
        screen.CurrentKindSlot = KindLists::KindViewIndex(kind);
        if (!m_host->Create(*m_area, kind)) {
            AppState::instance().currentRecordKind = 0;
            screen.CurrentKindSlot = 0;
            return;
        }
        // The window takes the work area left free by the docks, as every window opened later.
        DockStationResize();
        Toolkit::DataSource *source = m_lists->mainSource(kind);
        screen.CurrentMainTable = source ? source->dataSet() : nullptr;
        if (QWidget *record = m_host->window())
            record->setProperty("tag", kind);
        OptionsChange(0);
    });
    setUpdatesEnabled(true);
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
}
