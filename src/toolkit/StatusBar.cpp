/*
 * Lays out the main window's status bar and passes its two user actions on as signals. The
 * constructor creates the parts, and the setters only change their text, range or enabled state;
 * the bar reads neither the keyboard nor the mail settings itself. The caps, num and e-mail panels
 * show "off" by being disabled.
 */
#include "StatusBar.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

namespace Toolkit {

namespace {

QLabel *panel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    // Wide enough for the text plus 10 pixels; the e-mail panel has no text and so starts from 10.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 10);
    return label;
}

} // namespace

// Fields are initialised in the order they are declared, so m_message is created before the other
// labels and stays the first one among the children.
StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent)
    , m_message(new QLabel(this))
    , m_gauge(new QProgressBar(this))
    , m_caps(panel(QStringLiteral("statusCaps"), QStringLiteral("CAPS"), this))
    , m_num(panel(QStringLiteral("statusNum"), QStringLiteral("NUM"), this))
    , m_email(panel(QStringLiteral("statusEmail"), QString(), this))
    , m_lastError(new QToolButton(this))
{
    setSizeGripEnabled(false);
    m_lastError->setObjectName(QStringLiteral("btnErrorMsg"));
    m_lastError->setToolTip(tr("Displays last error message encountered"));
    m_lastError->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    m_lastError->setAutoRaise(true);
    connect(m_lastError, &QToolButton::clicked, this, &StatusBar::lastErrorRequested);

    m_message->setObjectName(QStringLiteral("statusMessage"));
    m_gauge->setObjectName(QStringLiteral("statusGauge"));
    m_gauge->setFixedWidth(120);
    m_gauge->setToolTip(tr("Displays current process/print position"));
    m_gauge->setTextVisible(false);
    m_gauge->hide();
    m_email->setToolTip(tr("Can send emails from this PC?"));
    m_email->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(16, 16));
    m_email->setEnabled(false);
    // QLabel has no double-click signal, so eventFilter() watches for it.
    m_email->installEventFilter(this);

    addWidget(m_lastError);
    addWidget(m_message, 1);
    addPermanentWidget(m_gauge);
    addPermanentWidget(m_caps);
    addPermanentWidget(m_num);
    addPermanentWidget(m_email);
    setKeyStates(false, false);
}

void StatusBar::setMessage(const QString &text)
{
    // Carriage returns become spaces to keep the help line on one line, and message() returns the
    // changed text.
    m_message->setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
}

QString StatusBar::message() const
{
    return m_message->text();
}

void StatusBar::setProgress(int position, int maximum)
{
    m_gauge->setVisible(maximum > 0);
    // Leaves before setRange(), as a range of 0 to 0 would turn the gauge into a busy indicator.
    if (maximum <= 0)
        return;
    m_gauge->setRange(0, maximum);
    // QProgressBar ignores values outside its range, so the range is set first and the position
    // clamped: 150 of 100 shows as 100.
    m_gauge->setValue(qBound(0, position, maximum));
}

void StatusBar::setEmailAllowed(bool allowed)
{
    m_email->setEnabled(allowed);
}

void StatusBar::setKeyStates(bool capsLock, bool numLock)
{
    m_caps->setEnabled(capsLock);
    m_num->setEnabled(numLock);
}

} // namespace Toolkit

bool Toolkit::StatusBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_email && event->type() == QEvent::MouseButtonDblClick)
        emit emailPanelDoubleClicked();
    // The double-click is reported but not swallowed; the label still receives it.
    return QStatusBar::eventFilter(watched, event);
}
