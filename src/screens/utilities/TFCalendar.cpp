/*
 * Builds two small dialogs in their constructors: a month calendar that only displays, and an
 * about box. The about box takes its picture and product name from the running application, with
 * fallbacks, and opens a further modal window for the conditions of use.
 */
#include "TFCalendar.h"

#include "foundation/BuildInfo.h"
#include "platform/Clock.h"
#include "shared/ShareState.h"
#include "toolkit/SmallWindows.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFCalendar::TFCalendar(QWidget *parent)
    : QDialog(parent)
    , m_calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("FCalendar"));
    setWindowTitle(QStringLiteral("Calendar"));
    setWindowFlag(Qt::Tool);
    resize(727, 439);
    m_calendar->setObjectName(QStringLiteral("Calendar1"));
    m_calendar->setSelectedDate(Clock::today());
    // Read only: a click moves nowhere.
    m_calendar->setSelectionMode(QCalendarWidget::NoSelection);
    m_calendar->setGridVisible(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_calendar);
}

QString TFAboutBox::versionText()
{
    return QStringLiteral("Version ") + TovrinCommon::BuildVersionText();
}

TFAboutBox::TFAboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FAboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    // An application without a window icon gets the style's computer icon, so the label is not
    // left empty.
    picture->setPixmap(QApplication::windowIcon().isNull()
                           ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64)
                           : QApplication::windowIcon().pixmap(64, 64));
    // The shared product name wins; the application name stands in when it is empty. The same text
    // is used again in the conditions window.
    const QString product = ShareState::instance().ProductName.isEmpty() ? QApplication::applicationName()
                                                                         : ShareState::instance().ProductName;
    auto *name = new QLabel(product, this);
    name->setObjectName(QStringLiteral("ProductName"));
    QFont bold = name->font();
    bold.setBold(true);
    // Scaled from the label's own font, so it follows the user's setting: 10 points become 14.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    name->setFont(bold);
    auto *version = new QLabel(versionText(), this);
    version->setObjectName(QStringLiteral("Version"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // An ActionRole button does not trigger the box's accepted signal, so a click leaves the about
    // box open and needs its own connection below.
    QPushButton *conditions = buttons->addButton(QStringLiteral("Conditions of Use"), QDialogButtonBox::ActionRole);
    conditions->setObjectName(QStringLiteral("btnConditions"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The product name is captured by value because the local variable is gone once the
    // constructor returns.
    connect(conditions, &QPushButton::clicked, this, [this, product] {
        Toolkit::ConditionsWindow window(
            QStringLiteral("<p>%1 is used under the licence agreement supplied with it.</p>").arg(product.toHtmlEscaped()), this);
        // The window lives on the stack; deleting it on close would destroy it a second time.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.exec();
    });
}
