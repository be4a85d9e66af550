/*
 * Builds the closing page of an education wizard and finds the data set that turns a code column
 * into names. Widgets are handed back unconnected, so the caller must wire the button and fill the
 * result label.
 */
#include "WizardParts.h"

#include "engine/DataSet.h"
#include "screens/record/FormSources.h"
#include "screens/record/LookupTargets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace WizardParts {

ProcessPage addProcessPage(QWidget *page, const char *buttonName)
{
    // The cast is unchecked: the page must arrive with a QVBoxLayout, which also takes the new
    // widgets over for the page.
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

EducationBulk::LookupSource programLookup(const QString &table, const QString &codeField)
{
    const RecordForms::LookupTarget target = RecordForms::lookupTarget(table, codeField);
    EducationBulk::LookupSource source{RecordForms::formDataSet(target.dataSet), target.keyField, target.display};
    const bool tree = codeField == QLatin1String("AreaCode") || codeField == QLatin1String("LocationCode");
    // If the data set is absent or lacks this field, the target's own display field stays.
    if (tree && source.dataSet && source.dataSet->hasField(QStringLiteral("NameWithParents")))
        source.resultField = QStringLiteral("NameWithParents");
    return source;
}

} // namespace WizardParts
