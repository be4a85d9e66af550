// The options panel's grouping choices and the chart title of the graph viewer.

#include "TFGraph.h"

#include "data/modules/CommonTables.h"
#include "engine/Field.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "screens/main/ModuleLookup.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBLookupCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <iterator>

namespace {

// Splits the text at its first bar: the part before it becomes the tool tip and the rest the
// status tip. A text that starts with a bar, as those in SetGraphHints do, leaves the tool tip
// empty and sets just the status tip.
void hint(QWidget *widget, const QString &text)
{
    widget->setToolTip(text.section(QLatin1Char('|'), 0, 0));
    widget->setStatusTip(text.section(QLatin1Char('|'), 1));
}

QString commonAlias(const QString &table, const QString &field)
{
    // Without the common data module the field's own name serves as its caption, so the lists can
    // still be filled.
    TCommonTables *common = ModuleLookup::commonTables();
    return common ? common->GetUserAliasField(table, field) : field;
}

QString commonMaxAreaLevel()
{
    // Stays empty when there is no common data module to ask.
    QString result;
    if (TCommonTables *common = ModuleLookup::commonTables())
        common->ExecuteQuery(QStringLiteral("select Max(Level) as MaxLevel from Area"), QStringLiteral("MaxLevel"), 1, result);
    return result;
}

} // namespace

// FillPrimaryChoices reads these each time it fills the list, so new lookups show up at its next
// call. An empty function brings back the common data module's lookup.
void TFGraph::setChoiceLookups(GraphChoiceTables::AliasLookup alias, MaxAreaLevel maxAreaLevel)
{
    m_alias = std::move(alias);
    m_maxAreaLevel = std::move(maxAreaLevel);
}

void TFGraph::SetGraphHints()
{
    hint(dbGroupSecondary, QStringLiteral("|Location Structure Grouping Choice"));
    hint(cbGroupSecondaryItem, QStringLiteral("|Show all location choice groups?"));
    hint(dbGroupSecondaryBelongTo, QStringLiteral("|Show choices belonging to"));
    hint(dbGroupSecondaryItem, QStringLiteral("|For individual name of?"));
}

int TFGraph::levelCount() const
{
    const AdministrationServices::OptionsInForce &options = AdministrationServices::optionsInForce();
    // The clamp keeps the count within the list of level names, because the callers use it to
    // index that list: a LevelCount of 12 with 10 names gives 10. An inactive structure counts as
    // no levels.
    return options.StructureActive ? std::clamp(options.LevelCount, 0, int(AppState::instance().locationLevelNames.size())) : 0;
}

void TFGraph::FillSecondaryChoices()
{
    dbGroupSecondary->clear();
    // The extra first entry shifts the levels by one: index 0 means no grouping and index 3 means
    // level 3, whose name is names[2].
    dbGroupSecondary->addItem(QStringLiteral(" none"));
    const auto &names = AppState::instance().locationLevelNames;
    for (int n = 0; n < levelCount(); ++n)
        dbGroupSecondary->addItem(names[size_t(n)]);
    dbGroupSecondary->setCurrentIndex(0);
    dbGroupSecondaryItem->setSelectedColumns({QStringLiteral("name\t20\tName"), QStringLiteral("parents\t60\tParents")});
    cbGroupSecondaryItem->setChecked(true);
    SetGroupSecondaryItemChange();
    // Level 0 hides the item controls, and the index of -1 in the next call returns at once,
    // leaving the location query as it was.
    ShowBelongToLevels(0);
    OpenLocationChoices(-1);
    SetGraphControls(0);
    lblGroupSecondary->setText(QStringLiteral("Group By Loc Level"));
    lblGroupSecondaryItem->setText(QStringLiteral("For Location (or belonging to)"));
}

// The level is counted from 1. At 0 or below the controls are hidden and the old entries stay in
// the list. Level 3 lists names[0] to names[2] and selects index 2, so the choice starts at the
// grouping level itself.
void TFGraph::ShowBelongToLevels(int level)
{
    lblGroupSecondaryItem->setVisible(level > 0);
    pnlGroupSecondaryItem->setVisible(level > 0);
    if (level <= 0)
        return;
    dbGroupSecondaryBelongTo->clear();
    const auto &names = AppState::instance().locationLevelNames;
    for (int n = 0; n < level && n < int(names.size()); ++n)
        dbGroupSecondaryBelongTo->addItem(names[size_t(n)]);
    dbGroupSecondaryBelongTo->setCurrentIndex(dbGroupSecondaryBelongTo->count() - 1);
}

// The index is counted from 0 while the table's levels start at 1: index 2 asks for level 3,
// ordered by leveldescription3. A negative index leaves the open query alone.
void TFGraph::OpenLocationChoices(int index)
{
    if (index < 0)
        return;
    const QString level = QString::number(index + 1);
    qGroupSecondary.close();
    // The ten level descriptions are fetched along with the name because chosenLocation reads them
    // from the located row.
    qGroupSecondary.setSql(QStringLiteral("select code,name,parents,leveldescription1,leveldescription2,leveldescription3,"
                                          "leveldescription4,leveldescription5,leveldescription6,leveldescription7,"
                                          "leveldescription8,leveldescription9,leveldescription10 from location where level = ")
                           + level + QStringLiteral(" order by leveldescription") + level);
    qGroupSecondary.open();
    // The lookup list is read again here, after the query has been reopened for the new level.
    dbGroupSecondaryItem->refreshList();
}

// Gives the descriptions from level 1 down to the chosen "belonging to" level: with index 1
// selected, LevelDescription1 and LevelDescription2. The result is empty when no location is
// chosen, the query is not open or the code is not found.
QStringList TFGraph::chosenLocation() const
{
    QStringList levels;
    const QString code = dbGroupSecondaryItem->value();
    // Locating a row moves the query's cursor, which a const method may not do on a member, hence
    // the cast.
    auto &query = const_cast<Engine::Query &>(qGroupSecondary);
    if (code.isEmpty() || !query.isActive() || !query.locate(QStringLiteral("Code"), code.toLongLong()))
        return levels;
    for (int m = 1; m <= dbGroupSecondaryBelongTo->currentIndex() + 1; ++m)
        levels << query.fieldByName(QStringLiteral("LevelDescription") + QString::number(m))->asString();
    return levels;
}

void TFGraph::ShowOptionPanels()
{
    pnlDateChoices->setVisible(true);
    pnlPrimaryChoices->setVisible(true);
    pnlSecondaryChoices->setVisible(true);
    FillPrimaryChoices();
}

void TFGraph::FillPrimaryChoices()
{
    lblGroupPrimary->setText(QStringLiteral("Group By"));
    dbGroupPrimary->clear();
    dbGroupPrimary->addItem(QStringLiteral(" none"));
    if (GraphCode == GraphChoiceTables::AreaGraph) {
        lblGroupPrimary->setText(QStringLiteral("Filter By"));
        // The area graph drops the " none" entry added above, so its index 0 is the first area
        // level, whereas index 0 of the other graphs means no grouping.
        dbGroupPrimary->clear();
        dbGroupPrimary->addItems(GraphChoiceTables::areaLevels(m_maxAreaLevel ? m_maxAreaLevel() : commonMaxAreaLevel()));
    } else {
        dbGroupPrimary->addItems(GraphChoiceTables::primaryItems(GraphCode, m_alias ? m_alias : commonAlias));
    }
    const auto &months = GraphChoiceTables::IncidentMonthGraphs;
    if (std::find(std::begin(months), std::end(months), GraphCode) != std::end(months))
        dbTimePeriod->setCurrentIndex(GraphTime::Month);
    // A list left empty, as when no area levels come back, gets -1, which is the combo box's value
    // for no selection.
    dbGroupPrimary->setCurrentIndex(dbGroupPrimary->count() > 0 ? 0 : -1);
}

// Applies the table's answer for the current graph and the given primary choice. The second list
// is filled before it is shown or hidden, and the "all dates" handler runs last, on the date
// controls just set.
void TFGraph::SetGraphControls(int t)
{
    const GraphChoiceTables::Controls controls = GraphChoiceTables::graphControls(GraphCode, t);
    cbGroupPrimaryAllSeries->setVisible(controls.allSeries);
    if (controls.yearsList) {
        FillPrimaryWithDay();
    } else {
        dbGroupPrimaryOther->clear();
        dbGroupPrimaryOther->addItems(controls.otherItems);
        dbGroupPrimaryOther->setCurrentIndex(controls.otherItems.isEmpty() ? -1 : 0);
    }
    ShowPrimaryDay(controls.otherShown);
    ShowDateChoices(controls.range, controls.datePanel);
    cbDateAllChange();
}

void TFGraph::ComposeGraphTitle(QStringList &lines) const
{
    GraphChoiceTables::TitleParts parts;
    parts.n = pnlGraphName->text();
    // A combo box without a selection reports -1, which is taken as the first entry here.
    parts.t = qMax(0, dbGroupPrimary->currentIndex());
    parts.p = dbGroupPrimary->currentText();
    parts.x = dbGroupPrimaryOther->currentText();
    parts.d = dateFrom->selectedDate();
    parts.h = GraphTime::GetHeadingExtra(XAxisInterval);
    lines.clear();
    lines << GraphChoiceTables::firstTitleLine(GraphCode, parts);
    // The second line is added when a level is grouped by and the box for all items is off. It
    // reads, for instance, "For Region = North".
    if (dbGroupSecondary->currentIndex() > 0 && !cbGroupSecondaryItem->isChecked())
        lines << QStringLiteral("For ") + dbGroupSecondaryBelongTo->currentText() + QStringLiteral(" = ")
                     + dbGroupSecondaryItem->currentText();
}

// Must run before OptionsSet(1) is to show a new automatic title, since that takes its text from
// TitleLines.
void TFGraph::PrepareSeriesLabels()
{
    // The series carry their labels in the plot; the title is composed for the drawing.
    ComposeGraphTitle(TitleLines);
}
