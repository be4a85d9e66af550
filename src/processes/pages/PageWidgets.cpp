/*
 * Builds the grids, pages and date pickers that wizard pages are made of, and turns exceptions
 * into text. A picker has no empty state of its own, so one fixed date stands for "nothing
 * picked", and datePicker, pickedDate and clearDate all have to agree on it.
 */
#include "PageWidgets.h"

#include "engine/Errors.h"
#include "screens/record/GridDrawEvents.h"
#include "toolkit/DataSource.h"

#include <QDateEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace PageWidgets {

namespace {

// The date pickers show nothing while they hold this date.
const QDate EmptyDate(1899, 12, 30);

} // namespace

Toolkit::DataGrid *makeGrid(Engine::DataSet &list, const QList<Toolkit::GridColumn> &columns)
{
    auto *source = new Toolkit::DataSource(&list);
    auto *grid = new Toolkit::DataGrid;
    // The data source goes with the grid. The list itself is not owned and has to outlive the
    // grid.
    source->setParent(grid);
    grid->setDataSource(source);
    grid->setColumns(columns);
    grid->setLoadAllRecords(true);
    grid->setEditable(true);
    grid->setMultiSelect(false);
    grid->setAutoSort(false);
    Custom::HookGridDrawEvents(grid);
    return grid;
}

Toolkit::GridColumn column(const char *field, const QString &caption, int width, bool readOnly, Toolkit::ColumnKind kind)
{
    Toolkit::GridColumn made{QLatin1String(field), caption, kind};
    made.width = width;
    made.readOnly = readOnly;
    return made;
}

QList<QWidget *> makePages(int count, const QString &nameFormat)
{
    QList<QWidget *> pages;
    for (int page = 1; page <= count; ++page) {
        // The pages have no parent, so the caller has to delete them or give them one.
        auto *widget = new QWidget;
        widget->setObjectName(nameFormat.arg(page));
        new QVBoxLayout(widget);
        pages << widget;
    }
    return pages;
}

bool pageTextOf(const QList<WizardType::PageText> &texts, int page, WizardType::PageText &text)
{
    if (page < 1 || page > texts.size())
        return false;
    text = texts.at(page - 1);
    return true;
}

void placeOn(QWidget *page, QWidget *widget)
{
    // Does nothing when either widget is null or the page has no layout.
    if (!page || !widget || !page->layout())
        return;
    widget->setParent(page);
    page->layout()->addWidget(widget);
    widget->show();
}

QVBoxLayout *layoutOf(QWidget *page)
{
    return static_cast<QVBoxLayout *>(page->layout());
}

QDateEdit *datePicker(const char *name)
{
    auto *picker = new QDateEdit;
    picker->setObjectName(QLatin1String(name));
    picker->setCalendarPopup(true);
    picker->setMinimumDate(EmptyDate);
    // Qt shows this text in place of the minimum date. It is a blank and not an empty string,
    // because an empty one would switch the feature off.
    picker->setSpecialValueText(QStringLiteral(" "));
    picker->setDate(EmptyDate);
    return picker;
}

QDate pickedDate(const QDateEdit *picker)
{
    return !picker || picker->date() == EmptyDate ? QDate() : picker->date();
}

void clearDate(QDateEdit *picker)
{
    picker->setDate(EmptyDate);
}

QString failureText(const std::exception &failure)
{
    // Engine errors carry their own message; what() of the others is read as UTF-8.
    if (const auto *engine = dynamic_cast<const Engine::EngineError *>(&failure))
        return engine->message();
    return QString::fromUtf8(failure.what());
}

} // namespace PageWidgets
