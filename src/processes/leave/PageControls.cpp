/*
 * Provides small helpers for building wizard pages, chiefly a date picker that treats its minimum
 * date as empty.
 */
#include "PageControls.h"

#include "engine/Errors.h"

#include <QDateEdit>
#include <QVBoxLayout>

namespace PageControls {

namespace {

// The pickers show nothing while they hold this date.
const QDate EmptyDate(1899, 12, 30);

} // namespace

QDateEdit *datePicker(const char *name)
{
    auto *picker = new QDateEdit;
    picker->setObjectName(QLatin1String(name));
    picker->setCalendarPopup(true);
    picker->setMinimumDate(EmptyDate);
    // Qt shows this text only at the minimum date; it is one space because an empty string would
    // turn the feature off.
    picker->setSpecialValueText(QStringLiteral(" "));
    picker->setDate(EmptyDate);
    return picker;
}

QDate pickedDate(const QDateEdit *picker)
{
    return !picker || picker->date() == EmptyDate ? QDate() : picker->date();
}

void placeOn(QWidget *page, QWidget *widget)
{
    if (!page || !widget || !page->layout())
        return;
    widget->setParent(page);
    page->layout()->addWidget(widget);
    // setParent hides a widget, so it must be shown again.
    widget->show();
}

QVBoxLayout *layoutOf(QWidget *page)
{
    // The cast is unchecked: the page must be non-null and its layout a QVBoxLayout.
    return static_cast<QVBoxLayout *>(page->layout());
}

QString failureText(const std::exception &failure)
{
    if (const auto *engine = dynamic_cast<const Engine::EngineError *>(&failure))
        return engine->message();
    return QString::fromUtf8(failure.what());
}

} // namespace PageControls
