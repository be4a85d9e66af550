/*
 * Builds option pages as panels in the host's page area and moves values between their controls
 * and the options store. Entering a page runs beforeFill, the table-driven fill and afterFill;
 * leaving it runs beforeStore, the store and afterStore. m_shown holds the page on screen, 0 for
 * none, and ties the two halves together: a page that was not shown is not stored. A page counts
 * as owned once it has a panel, so panels are added before their pages are entered.
 */
#include "OptionPageProvider.h"

#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "data/modules/CommonTables.h"
#include "engine/DataSet.h"
#include "platform/ScopedValue.h"
#include "screens/record/ComboLookup.h"
#include "screens/record/LookupColumns.h"
#include "toolkit/DBLookupCombo.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace Admin {

OptionPageProvider::OptionPageProvider(TFOption &host, Tags tags) : OptionProvider(host), m_tags(std::move(tags)) {}

// Members are destroyed after this body, so m_lists still holds the datasets while the combos let
// go of them. The QPointers read null for a combo that is already gone.
OptionPageProvider::~OptionPageProvider()
{
    // The lists go before the window's widgets.
    for (Toolkit::DBLookupCombo *combo : std::as_const(m_bound))
        if (combo)
            combo->setLookupDataSet(nullptr);
}

Engine::DataSet *OptionPageProvider::keep(std::unique_ptr<Engine::DataSet> dataSet)
{
    // The vector may move its unique_ptrs as it grows, but the datasets stay put, so the returned
    // pointer holds until the provider is destroyed.
    m_lists.push_back(std::move(dataSet));
    return m_lists.back().get();
}

void OptionPageProvider::bindCodeLists(int page, const QList<CodeListLookup> &lookups)
{
    const OptionsEnvironment &environment = m_host.environment();
    for (const CodeListLookup &lookup : lookups) {
        auto *combo = OptionPage::child<Toolkit::DBLookupCombo>(panel(page), lookup.control);
        // A combo that already has its dataset is passed over, so a repeated call does not connect
        // notInList twice.
        if (combo->lookupDataSet() || !environment.codeListCursor)
            continue;
        TovrinCommon::Guarded(m_tags.change, [&] {
            combo->setLookupDataSet(keep(environment.codeListCursor(lookup.list)));
            Custom::CodeLookupColumns(*combo, QLatin1String(lookup.title), lookup.width);
            m_bound.append(combo);
            TCommonTables *common = environment.common;
            QObject::connect(combo, &Toolkit::DBLookupCombo::notInList, combo, [combo, common](const QString &text, bool *accept) {
                *accept = false;
                if (!common)
                    return;
                Custom::ComboLookup adder(*combo);
                common->NotInListChoice(adder, text, *accept);
            });
        });
    }
}

MemIniFile &OptionPageProvider::options() const
{
    return OptionsStore::OptionsIni();
}

QWidget *OptionPageProvider::addPanel(int page, const QString &title)
{
    auto *panel = new QGroupBox(title, m_host.pageArea());
    panel->setObjectName(QStringLiteral("pnlOptionPage%1").arg(page));
    new QVBoxLayout(panel);
    panel->hide();
    m_host.pageArea()->layout()->addWidget(panel);
    m_panels.insert(page, panel);
    return panel;
}

QWidget *OptionPageProvider::addSectionsPanel(int page, const QString &title, const Sections &sections)
{
    QWidget *panel = addPanel(page, title);
    OptionPage::Fields all;
    for (const auto &[caption, rows] : sections) {
        section(panel, caption, rows);
        all += rows;
    }
    // The stretch must follow the last section, or later boxes would sit below the gap.
    endPanel(panel);
    setFields(page, all);
    return panel;
}

void OptionPageProvider::endPanel(QWidget *panel)
{
    static_cast<QVBoxLayout *>(panel->layout())->addStretch();
}

QGroupBox *OptionPageProvider::section(QWidget *parent, const QString &title, const OptionPage::Fields &fields,
                                       QFormLayout **form)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QFormLayout(box);
    OptionPage::layOut(layout, fields);
    if (parent->layout())
        parent->layout()->addWidget(box);
    if (form)
        *form = layout;
    return box;
}

void OptionPageProvider::writeOptions()
{
    if (m_host.environment().writeOptions)
        m_host.environment().writeOptions();
    m_pendingWrite = false;
    m_wroteNow = true;
}

bool OptionPageProvider::OptionTreeViewChange()
{
    const int page = m_host.CurrentOptionPage();
    if (!owns(page))
        return false;
    TovrinCommon::Guarded(m_tags.change, [&] {
        QWidget *shown = m_panels.value(page);
        // The page enters m_filled after afterFill returns, so a fill that throws is tried again
        // at the next showing. beforeFill comes first because a combo needs its items before a
        // value can be chosen in it.
        if (!m_filled.contains(page) || fillsEveryTime(page)) {
            ScopedValue loading(m_loading, true);
            beforeFill(page);
            OptionPage::fill(shown, m_fields.value(page), options());
            afterFill(page);
            m_filled.insert(page);
        }
        shown->show();
        m_shown = page;
    });
    return true;
}

bool OptionPageProvider::OptionTreeViewChanging()
{
    const int page = m_host.CurrentOptionPage();
    if (!owns(page))
        return false;
    if (m_shown != page)
        return true; // never shown in this opening: nothing on it to store
    // The text is compared even after a failed store, so keys changed before the failure still
    // count as a pending write.
    const QString before = options().text();
    m_wroteNow = false;
    const bool stored = TovrinCommon::Guarded(m_tags.changing, [&] {
        beforeStore(page);
        OptionPage::store(m_panels.value(page), m_fields.value(page), options());
        afterStore(page);
    });
    if (!m_wroteNow && options().text() != before)
        m_pendingWrite = true; // reaches the registration row when the window closes
    if (stored) {
        m_panels.value(page)->hide();
        m_shown = 0;
    } else {
        // The panel stays visible and m_shown keeps the page, so the next attempt to leave stores
        // it again.
        m_host.refuseMove();
    }
    return true;
}

} // namespace Admin
