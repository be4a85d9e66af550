/*
 * Puts the program's UI requests on Qt Widgets: texts and progress go to the status bar last
 * handed in, dialogs open over the active window, and controls are looked up by object name. The
 * constructor installs the object in UiServices and the destructor withdraws it.
 * setCurrentStatusBar fills the panel and gauge pointers that the status and progress methods
 * share; with no bar set, those methods do nothing. The pointers are QPointers, which turn null
 * when their widget is deleted, so the bar of a closed window is skipped too.
 */
#include "QtUiServices.h"

#include "TFDialog.h"

#include "toolkit/DeleteDialog.h"
#include "toolkit/GridColours.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>

QtUiServices::QtUiServices()
{
    UiServices::install(this);
}

QtUiServices::~QtUiServices()
{
    // Qt stacks override cursors, so a busy state still open needs one restore per level, or the
    // application would keep the busy cursor after this object is gone.
    while (m_busyDepth > 0)
        setBusy(false);
    UiServices::install(nullptr);
}

void QtUiServices::setCurrentStatusBar(QStatusBar *statusBar)
{
    m_statusBar = statusBar;
    m_messagePanel = nullptr;
    m_progressText = nullptr;
    m_gauge = nullptr;
    if (!statusBar)
        return;
    // The first label of the bar is its message panel; the gauge panel is added once.
    m_messagePanel = statusBar->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    if (!m_messagePanel) {
        m_messagePanel = new QLabel(statusBar);
        statusBar->addWidget(m_messagePanel, 1);
    }
    // Found by object name, so a bar handed in a second time reuses its gauge instead of gaining
    // another.
    m_gauge = statusBar->findChild<QProgressBar *>(QStringLiteral("statusGauge"));
    m_progressText = statusBar->findChild<QLabel *>(QStringLiteral("statusGaugeText"));
    if (!m_gauge) {
        m_progressText = new QLabel(statusBar);
        m_progressText->setObjectName(QStringLiteral("statusGaugeText"));
        m_gauge = new QProgressBar(statusBar);
        m_gauge->setObjectName(QStringLiteral("statusGauge"));
        m_gauge->setRange(0, 100);
        m_gauge->setFormat(QStringLiteral("%p%"));
        m_gauge->setMaximumWidth(160);
        statusBar->addPermanentWidget(m_progressText);
        statusBar->addPermanentWidget(m_gauge);
        m_progressText->hide();
        m_gauge->hide();
    }
}

DialogAnswer QtUiServices::showDialog(const DialogRequest &request)
{
    TFDialog dialog(QApplication::activeWindow());
    return dialog.execute(request);
}

DeleteDialogAnswer QtUiServices::showDeleteDialog(const DeleteDialogRequest &request)
{
    return Toolkit::showDeleteDialog(request, QApplication::activeWindow());
}

void QtUiServices::setStatusText(const QString &text)
{
    if (m_messagePanel) {
        // A carriage return would break the line: "Failed\rRetry" is shown as "Failed Retry".
        // repaint draws at once, so the text appears even while a long operation keeps the event
        // loop waiting.
        m_messagePanel->setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        m_messagePanel->repaint();
    }
}

void QtUiServices::setProgress(int position, int maximum)
{
    if (!m_gauge)
        return;
    m_gauge->setVisible(maximum > 0);
    if (maximum > 0) {
        // The range goes first because QProgressBar ignores a value outside its current range: 150
        // of 200 would be lost while the range is still 0 to 100.
        m_gauge->setRange(0, maximum);
        m_gauge->setValue(qBound(0, position, maximum));
    }
    m_gauge->repaint();
}

void QtUiServices::setProgressPanel(const QString &text, bool enabled)
{
    if (!m_gauge || !m_progressText)
        return;
    m_progressText->setText(text);
    m_progressText->setVisible(enabled && !text.isEmpty());
    m_gauge->setVisible(enabled);
    m_gauge->setEnabled(enabled);
    m_progressText->repaint();
}

// Calls nest: after two true calls the second false call brings the normal cursor back. A false
// call at depth 0 is ignored, so it cannot remove an override cursor set elsewhere.
void QtUiServices::setBusy(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        ++m_busyDepth;
    } else if (m_busyDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_busyDepth;
    }
}

void QtUiServices::beep()
{
    QApplication::beep();
}

QWidget *QtUiServices::findControl(const QString &name) const
{
    // findChild takes a null name as matching any child, so an empty name is turned away before
    // the search.
    if (name.isEmpty())
        return nullptr;
    if (QWidget *active = QApplication::activeWindow())
        if (auto *control = active->findChild<QWidget *>(name))
            return control;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *control = window->findChild<QWidget *>(name))
            return control;
    return nullptr;
}

void QtUiServices::focusControl(const QString &controlName)
{
    if (QWidget *control = findControl(controlName))
        control->setFocus(Qt::OtherFocusReason);
}

bool QtUiServices::controlCanFocus(const QString &controlName)
{
    QWidget *control = findControl(controlName);
    return control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

void QtUiServices::setControlErrorColour(const QString &controlName, bool error)
{
    QWidget *control = findControl(controlName);
    if (!control)
        return;
    // Starting from the parent's palette, not the control's own, is what removes an earlier error
    // colour when error is false.
    QPalette palette = control->parentWidget() ? control->parentWidget()->palette() : QApplication::palette();
    if (error) {
        const QColor colour = Toolkit::GridColours::instance().error();
        palette.setColor(QPalette::Base, colour);
        palette.setColor(QPalette::Window, colour);
    }
    control->setPalette(palette);
}

bool QtUiServices::setLabelCaption(const QString &labelName, const QString &caption)
{
    auto *label = qobject_cast<QLabel *>(findControl(labelName));
    if (label)
        label->setText(caption);
    return label != nullptr;
}

QString QtUiServices::askOpenFileName(const QString &caption, const QString &start)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, start);
}

bool QtUiServices::askRetry(const QString &text)
{
    // Closing the box counts as Abort, so only an explicit Retry gives true.
    return QMessageBox::warning(QApplication::activeWindow(), QString(), text, QMessageBox::Retry | QMessageBox::Abort)
           == QMessageBox::Retry;
}
