#include "WizardParts.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "screens/record/FormSources.h"
#include "screens/record/LookupTargets.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace WizardParts {

namespace {

// The pickers show nothing while they hold this date.
const QDate EmptyDate(1899, 12, 30);

} // namespace

QList<QWidget *> makePages(int count, const char *prefix)
{
    QList<QWidget *> pages;
    for (int page = 1; page <= count; ++page) {
        auto *widget = new QWidget;
        widget->setObjectName(QLatin1String(prefix) + QString::number(page));
        new QVBoxLayout(widget);
        pages << widget;
    }
    return pages;
}

ProcessPage addProcessPage(QWidget *page, const char *buttonName)
{
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    ProcessPage made{new QPushButton(QStringLiteral("Process")),
                     new QLabel(QStringLiteral("If you exit without processing, no changes will be reflected")),
                     new QLabel};
    made.button->setObjectName(QLatin1String(buttonName));
    made.warning->setStyleSheet(QStringLiteral("color: red;"));
    made.result->setObjectName(QStringLiteral("lblProcessResult"));
    layout->addWidget(new QLabel(QStringLiteral("Update Now")));
    layout->addWidget(made.button);
    layout->addWidget(made.warning);
    layout->addWidget(made.result);
    layout->addStretch();
    return made;
}

QDateEdit *datePicker(const char *name)
{
    auto *picker = new QDateEdit;
    picker->setObjectName(QLatin1String(name));
    picker->setCalendarPopup(true);
    picker->setMinimumDate(EmptyDate);
    picker->setSpecialValueText(QStringLiteral(" "));
    picker->setDate(EmptyDate);
    return picker;
}

QDate pickedDate(const QDateEdit *picker)
{
    return !picker || picker->date() == EmptyDate ? QDate() : picker->date();
}

QString failureText(const std::exception &failure)
{
    if (const auto *engine = dynamic_cast<const Engine::EngineError *>(&failure))
        return engine->message();
    return QString::fromUtf8(failure.what());
}

void placeOn(QWidget *page, QWidget *widget)
{
    if (!page || !widget)
        return;
    widget->setParent(page);
    page->layout()->addWidget(widget);
    widget->show();
}

EducationBulk::LookupSource programLookup(const QString &table, const QString &codeField)
{
    const RecordForms::LookupTarget target = RecordForms::lookupTarget(table, codeField);
    EducationBulk::LookupSource source{RecordForms::formDataSet(target.dataSet), target.keyField, target.display};
    const bool tree = codeField == QLatin1String("AreaCode") || codeField == QLatin1String("LocationCode");
    if (tree && source.dataSet && source.dataSet->hasField(QStringLiteral("NameWithParents")))
        source.resultField = QStringLiteral("NameWithParents");
    return source;
}

} // namespace WizardParts
