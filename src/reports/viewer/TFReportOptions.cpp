// The viewer's option panel: the controls of the report's panel and their clicks.
#include "TFReport.h"

#include "reports/catalogue/ReportErrors.h"
#include "reports/fields/ReportFields.h"
#include "reports/options/OptionPanels.h"

#include "data/dictionary/FieldListAliases.h"
#include "platform/Clock.h"
#include "platform/AppState.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/ModuleLookup.h"
#include "shared/OptionValues.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace Reports {

// Built anew for each panel build, click and date change, so the date and the user code are
// current. It holds a pointer to m_fieldGrid and must not outlive this screen.
ReportOptions::OptionContext TFReport::optionContext()
{
    ReportOptions::OptionContext context;
    context.grid = &m_fieldGrid;
    context.today = Clock::today();
    context.userCode = ReportCustom::CurrentUserCode();
    const ReportFields::LocationLevels levels =
        ReportFields::LocationLevelsSet(OptionValues::text(QStringLiteral("LocationList")));
    // With no levels both lists stay empty. Splitting an empty text would instead give a list with
    // one empty entry.
    if (levels.count > 0) {
        context.levelCaptions = levels.captions.split(QLatin1Char(';'));
        context.levelFields = levels.fields.split(QLatin1Char(';'));
    }
    context.aliases = [](const QString &table, const QString &fields) {
        // Works on a copy that FieldListAliases may rewrite. Without the common tables the given
        // names are split unchanged, so "Code;Name" gives two entries.
        QString text = fields;
        if (TCommonTables *common = ModuleLookup::commonTables())
            Custom::FieldListAliases(*common, table, fields, text);
        return text.split(QLatin1Char(';'));
    };
    context.tabCaption = [](int kind, int tab) { return TovrinCommon::tabOf(kind, tab).Caption; };
    return context;
}

// Rebuilds the panel from nothing: the sort and group lists and the old controls go first, then
// the panel's specification is turned into radio groups and placed controls. Choosing the
// automatic fields and resizing come last, since they follow from what was built.
void TFReport::OptionsCreate()
{
    const ReportFieldGrid::Guard guard(m_fieldGrid);
    m_fieldGrid.sortList().clear();
    m_fieldGrid.groupList().clear();
    OptionsClear();
    // An error while building leaves the panel as far as it got.
    ReportCustom::Guarded(QStringLiteral("OptionsCreate"), [this] {
        const ReportOptions::PanelSpec spec = ReportOptions::buildPanel(int(m_currentReport), optionContext());
        for (const ReportOptions::RadioSpec &radio : spec.groups) {
            RadioGroupCreate(radio.number, radio.defaultItem, radio.items.join(QLatin1Char(';')), radio.caption);
            // The group is found again by its object name, so number 2 must appear as
            // "optRadioGroup2". If it is not there, the group's resizing and click connection are
            // skipped.
            auto *group = pnlOptions->findChild<QGroupBox *>(QStringLiteral("optRadioGroup") + QString::number(radio.number));
            if (!group)
                continue;
            if (radio.issueType)
                group->resize(pnlOptions->width(), 66);
            // The group number is copied into the lambda, because the loop variable no longer
            // exists when a click arrives.
            if (auto *buttons = group->findChild<QButtonGroup *>())
                connect(buttons, &QButtonGroup::idClicked, this,
                        [this, number = radio.number](int item) { OptRadioClick(number, item); });
        }
        // QRect's bottom() is the last row inside the rectangle, hence the + 1. A group at top 0
        // with height 66 gives 66, and a control placed at top 4 below the group lands at 70.
        // Without a first group the offset is 0.
        const QWidget *first = pnlOptions->findChild<QGroupBox *>(QStringLiteral("optRadioGroup1"));
        const int below = first ? first->geometry().bottom() + 1 : 0;
        for (const ReportOptions::PlacedDef &placed : spec.placed) {
            QWidget *control = nullptr;
            if (placed.datePicker) {
                auto *picker = new QLineEdit(pnlOptions);
                picker->setPlaceholderText(QStringLiteral("d/m/yyyy"));
                picker->setFixedWidth(100);
                // The object name is read when the signal fires, so it does not matter that it is
                // set only further down.
                connect(picker, &QLineEdit::editingFinished, this,
                        [this, picker] { optDBDateChange(picker->objectName(), picker->text()); });
                control = picker;
            } else {
                control = new QLabel(placed.text, pnlOptions);
            }
            control->setObjectName(placed.name);
            control->move(placed.left, placed.top + (placed.belowGroup ? below : 0));
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            control->show();
        }
    });
    ChooseAutoFields();
    ResizeOptionsToFit();
}

// Every click calls ChangeSet, and does so before the option is applied. A date entry differs: see
// optDBDateChange.
void TFReport::OptRadioClick(int groupNumber, int item)
{
    const ReportCustom::GaugeScope gauge(QStringLiteral("Processing"));
    ChangeSet();
    ReportCustom::Guarded(QStringLiteral("OptRadioClick"), [&] {
        ReportOptions::applyClick(int(m_currentReport), groupNumber, item, optionContext());
    });
}

void TFReport::optDBDateChange(const QString &picker, const QString &text)
{
    const ReportCustom::GaugeScope gauge(QStringLiteral("Processing"));
    ReportCustom::Guarded(QStringLiteral("optDBDateChange"), [&] {
        // ChangeSet is called only when applyDate returns true, so leaving the picker with a text
        // it does not take up marks no change.
        if (ReportOptions::applyDate(int(m_currentReport), picker, text, optionContext()))
            ChangeSet();
    });
}

} // namespace Reports
