/*
 * Builds the small frameless start-up window and paints it without waiting for the event loop.
 */
#include "LoadingForm.h"

#include "toolkit/PaintNow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

TFLoading::TFLoading(QWidget *parent)
    : QFrame(parent, Qt::FramelessWindowHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("FLoading"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setFixedSize(115, 31);
    auto *text = new QLabel(QStringLiteral("Initializing "), this);
    text->setAlignment(Qt::AlignCenter);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(text);
}

void TFLoading::showNow()
{
    // Without a screen the position is left alone. On a 1920 by 1080 screen at the origin the
    // centres are (959, 539) and (57, 15), so the window goes to (902, 524).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    Toolkit::paintNow(this);
}
