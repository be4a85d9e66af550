/*
 * Three small dialogs that build their whole content in their constructors. The first-time window
 * is then fed by progress(), while the other two show what they were given or found at the start
 * and close with OK.
 */
#include "SmallWindows.h"

#include "DBRichEdit.h"
#include "ErrorReport.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

namespace Toolkit {

FirstTimeWindow::FirstTimeWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_status(new QStatusBar(this))
{
    setObjectName(QStringLiteral("FFirstTime"));
    setWindowTitle(QStringLiteral("Peplar Initialization for first time use"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_status->setSizeGripEnabled(false);
    // The one label in the status bar; progress() and text() find it by its type, so a second
    // label here could be taken for it.
    m_status->addWidget(new QLabel(m_status), 1);
    layout->addWidget(m_status);
    setFixedSize(420, m_status->sizeHint().height() + 8);
}

void FirstTimeWindow::progress(const QString &text)
{
    guarded(QStringLiteral("FirstTimeForm.Progress"), [&] {
        auto *panel = m_status->findChild<QLabel *>();
        panel->setText(text);
        // Draws at once instead of waiting for the event loop, so the text appears even while the
        // caller keeps that loop busy.
        m_status->repaint();
    });
}

QString FirstTimeWindow::text() const
{
    const auto *panel = m_status->findChild<QLabel *>();
    return panel ? panel->text() : QString();
}

ClipViewer::ClipViewer(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FClipViewer"));
    setWindowTitle(QStringLiteral("Clipboard Viewer"));
    // Closing deletes the window, so it must be created with new, and a caller must not use its
    // pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(708, 457);
    auto *layout = new QVBoxLayout(this);
    // Read once: later clipboard changes do not reach an open window. A picture wins when the
    // clipboard offers both picture and text, and no content at all shows as an empty box.
    const QMimeData *content = QApplication::clipboard()->mimeData();
    if (content && content->hasImage()) {
        auto *area = new QScrollArea(this);
        auto *picture = new QLabel(area);
        picture->setPixmap(QPixmap::fromImage(qvariant_cast<QImage>(content->imageData())));
        area->setWidget(picture);
        layout->addWidget(area, 1);
    } else {
        auto *text = new QPlainTextEdit(this);
        text->setReadOnly(true);
        text->setPlainText(content ? content->text() : QString());
        layout->addWidget(text, 1);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

ConditionsWindow::ConditionsWindow(const QString &conditionsText, QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FConditions"));
    setWindowTitle(QStringLiteral("Conditions of Use"));
    // As with the clipboard viewer, closing deletes the window, so it must live on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(466, 328);
    auto *layout = new QVBoxLayout(this);
    auto *text = new DBRichEdit(this);
    text->setRtfText(conditionsText);
    text->setReadOnly(true);
    layout->addWidget(text, 1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

} // namespace Toolkit
