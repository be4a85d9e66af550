/*
 * Builds the knowledge form, fits the height of its education pages to the page shown and fills in
 * a location from the chosen area.
 */
#include "TFKnowledge.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataSource.h"

#include <QTabWidget>

TFKnowledge::TFKnowledge(QWidget *parent)
    : TKindForm(RecordForms::knowledgeForm(), parent)
{
    if (auto *pages = controlAs<QTabWidget>(QStringLiteral("pcEducTrain")))
        connect(pages, &QTabWidget::currentChanged, this, [this] { pcEducTrainChange(); });
    if (auto *area = controlAs<Toolkit::DBLookupCombo>(QStringLiteral("cboKnowledgeArea")))
        connect(area, &Toolkit::DBLookupCombo::closeUp, this, [this] { cboKnowledgeAreaCloseUp(); });
    FormCreate();
}

void TFKnowledge::FormCreate()
{
    auto *pages = controlAs<QTabWidget>(QStringLiteral("pcEducTrain"));
    QWidget *details = control(QStringLiteral("Panel5"));
    if (!pages || !details)
        return;
    pages->setCurrentIndex(0);
    // The page control's own share of the height, used again for the other page. With hints of 300
    // for the control and 260 for Panel5 it is 40, so a panel of 180 later gives a minimum of 220.
    m_educTrainExtra = pages->sizeHint().height() - details->sizeHint().height();
    AreaLocationArrange();
}

void TFKnowledge::AreaLocationArrange()
{
    // The safety records are always present, so the area picker shows beside the location.
    for (const char *name : {"cboKnowledgeArea", "lbl_cboKnowledgeArea"})
        if (QWidget *widget = control(QLatin1String(name)))
            widget->setVisible(true);
}

// Page 0 is measured by Panel5 and any other page by pnlEducStatus.
void TFKnowledge::pcEducTrainChange()
{
    auto *pages = controlAs<QTabWidget>(QStringLiteral("pcEducTrain"));
    if (!pages)
        return;
    QWidget *panel = control(pages->currentIndex() == 0 ? QStringLiteral("Panel5") : QStringLiteral("pnlEducStatus"));
    if (panel)
        pages->setMinimumHeight(panel->sizeHint().height() + m_educTrainExtra);
}

// Looks up the area's LocationCode and puts it in the record. An area that is not found leaves the
// location as it was.
void TFKnowledge::cboKnowledgeAreaCloseUp()
{
    auto *area = controlAs<Toolkit::DBLookupCombo>(QStringLiteral("cboKnowledgeArea"));
    Toolkit::DataSource *source = area ? area->dataSource() : nullptr;
    Engine::DataSet *education = source ? source->dataSet() : nullptr;
    Engine::DataSet *areas = area ? area->lookupDataSet() : nullptr;
    if (!education || !areas || !areas->isActive())
        return;
    // A field can be set only while the record is being edited or inserted; merely closing the
    // list must not start an edit.
    if (education->state() != Engine::DataSetState::Edit && education->state() != Engine::DataSetState::Insert)
        return;
    const QVariantList location =
        areas->lookup(QStringLiteral("Code"), {area->value()}, QStringLiteral("LocationCode"));
    if (!location.isEmpty())
        education->fieldByName(QStringLiteral("LocationCode"))->setValue(location.first());
}
