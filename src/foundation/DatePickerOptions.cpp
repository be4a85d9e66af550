/*
 * Puts a grid of year buttons behind the year button of a Qt calendar popup. Both
 * wollSetDateOptions overloads check the grid size and end in addYearChooser, which builds the
 * menu with yearGrid. They differ in timing: a QDateEdit has its calendar at once, while a
 * DBDateEdit gets a callback that does the work when its calendar is made. The current year is
 * read when the chooser is built, so the range does not move afterwards.
 */
#include "DatePickerOptions.h"

#include "ErrorReport.h"

#include "engine/Errors.h"
#include "platform/Clock.h"
#include "toolkit/DBDateEdit.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace TovrinCommon {

namespace {

// The calendar's own year button: Qt names it, and a click on it otherwise opens a spin box.
const char *const yearButtonName = "qt_calendar_yearbutton";

// Fills column by column: with 10 years per column, the button in column 1, row 2 is firstYear +
// 12.
QWidget *yearGrid(QCalendarWidget *calendar, QMenu *menu, int firstYear, int yearsPerColumn, int columns)
{
    auto *grid = new QWidget(menu);
    auto *layout = new QGridLayout(grid);
    layout->setSpacing(1);
    layout->setContentsMargins(2, 2, 2, 2);
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < yearsPerColumn; ++row) {
            const int year = firstYear + column * yearsPerColumn + row;
            auto *button = new QToolButton(grid);
            button->setText(QString::number(year));
            button->setAutoRaise(true);
            button->setObjectName(QStringLiteral("year%1").arg(year));
            QObject::connect(button, &QToolButton::clicked, calendar, [calendar, menu, year] {
                // Only the page shown changes; the picker's date stays until a day is chosen.
                calendar->setCurrentPage(year, calendar->monthShown());
                // A click on a widget inside a QWidgetAction does not close the menu by itself.
                menu->close();
            });
            layout->addWidget(button, row, column);
        }
    }
    return grid;
}

void addYearChooser(QCalendarWidget &calendar, const QString &pickerName, int yearsPerColumn, int columns)
{
    auto *yearButton = calendar.findChild<QToolButton *>(QLatin1String(yearButtonName));
    if (!yearButton)
        throw Engine::EngineError(QStringLiteral("The calendar of %1 has no year button").arg(pickerName));
    // A second call for the same calendar drops the earlier chooser here; deleting a null menu
    // does nothing.
    delete yearButton->menu();
    auto *menu = new QMenu(yearButton);
    menu->setObjectName(QStringLiteral("yearChooser"));
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(yearGrid(&calendar, menu, firstChooserYear(Clock::today().year(), yearsPerColumn, columns),
                                      yearsPerColumn, columns));
    menu->addAction(action);
    yearButton->setMenu(menu);
    yearButton->setPopupMode(QToolButton::InstantPopup);
}

} // namespace

int firstChooserYear(int currentYear, int yearsPerColumn, int columns)
{
    // Integer division: 3 columns of 10 in 2024 start at 2024 - 15 = 2009 and end at 2038.
    return currentYear - (yearsPerColumn * columns) / 2;
}

namespace {

void checkChooserSize(int yearsPerColumn, int columns)
{
    if (yearsPerColumn < 1 || columns < 1)
        throw Engine::EngineError(QStringLiteral("A year chooser needs at least one column of one year"));
}

} // namespace

void wollSetDateOptions(QDateEdit &picker, int yearsPerColumn, int columns)
{
    Guarded(QStringLiteral("TovrinCommon.wollSetDateOptions"), [&] {
        checkChooserSize(yearsPerColumn, columns);
        // Must come first: Qt returns no calendar widget while the popup is off.
        picker.setCalendarPopup(true);
        addYearChooser(*picker.calendarWidget(), picker.objectName(), yearsPerColumn, columns);
    });
}

void wollSetDateOptions(Toolkit::DBDateEdit &box, int yearsPerColumn, int columns)
{
    Guarded(QStringLiteral("TovrinCommon.wollSetDateOptions"), [&] {
        checkChooserSize(yearsPerColumn, columns);
        // A data-aware date box makes its calendar when it is first opened; the chooser goes in then.
        const QString name = box.objectName();
        // The lambda holds copies, because it runs after this call and its parameters are gone.
        box.whenCalendarMade([name, yearsPerColumn, columns](QCalendarWidget &calendar) {
            // The outer Guarded has ended by the time the calendar is made, so the callback needs
            // its own.
            Guarded(QStringLiteral("TovrinCommon.wollSetDateOptions"),
                    [&] { addYearChooser(calendar, name, yearsPerColumn, columns); });
        });
    });
}

} // namespace TovrinCommon
