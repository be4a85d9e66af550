#pragma once

#include "OptionPageFields.h"
#include "TFOption.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <memory>
#include <vector>

namespace Toolkit {
class DBLookupCombo;
}

class QGroupBox;
class QFormLayout;

namespace Admin {

// What both page providers share: the page panels in the host's page area, each filled the
// first time it is shown in an opening, its table of fields stored when it is left, and the
// failure tags of the provider.
class OptionPageProvider : public OptionProvider
{
public:
    struct Tags
    {
        QString change;   // "(PRG) ...OptionTreeViewChange" without "(PRG) "
        QString changing;
    };
    OptionPageProvider(TFOption &host, Tags tags);

    bool OptionTreeViewChange() override;
    bool OptionTreeViewChanging() override;
    bool optionsChanged() const override { return m_pendingWrite; }

    ~OptionPageProvider() override;

    // A lookup of the page over a code list: its drop-down column and the not-in-list adder.
    struct CodeListLookup
    {
        const char *control;
        int list;
        const char *title;
        int width;
    };

    QWidget *panel(int page) const { return m_panels.value(page); }
    bool owns(int page) const { return m_panels.contains(page); }

protected:
    // A panel for the page, hidden in the host's page area.
    QWidget *addPanel(int page, const QString &title);
    void setFields(int page, const OptionPage::Fields &fields) { m_fields[page] = fields; }
    const OptionPage::Fields fields(int page) const { return m_fields.value(page); }
    // A panel of titled sections of rows, the rows being its table; stretched below.
    using Sections = QList<QPair<QString, OptionPage::Fields>>;
    QWidget *addSectionsPanel(int page, const QString &title, const Sections &sections);
    static void endPanel(QWidget *panel);
    // A titled section of a panel with its rows laid out.
    static QGroupBox *section(QWidget *parent, const QString &title, const OptionPage::Fields &fields,
                              QFormLayout **form = nullptr);

    // Gives the page's lookups their lists (once per opening), before the rows are filled.
    void bindCodeLists(int page, const QList<CodeListLookup> &lookups);
    // A dataset the page's lookups read, kept as long as the window.
    Engine::DataSet *keep(std::unique_ptr<Engine::DataSet> dataSet);

    // Fill before the rows are filled (lookups, lists) and after; store around the rows.
    virtual void beforeFill(int page) { Q_UNUSED(page) }
    virtual void afterFill(int page) { Q_UNUSED(page) }
    virtual void beforeStore(int page) { Q_UNUSED(page) }
    virtual void afterStore(int page) { Q_UNUSED(page) }
    // Pages filled every time they are shown.
    virtual bool fillsEveryTime(int page) const { Q_UNUSED(page) return false; }

    MemIniFile &options() const;
    // Keys changed in memory only, written with the registration row when the window closes.
    void keysChanged() { m_pendingWrite = true; }
    // The store into the registration row, now.
    void writeOptions();
    bool loading() const { return m_loading; }

private:
    Tags m_tags;
    QMap<int, QWidget *> m_panels;
    QMap<int, OptionPage::Fields> m_fields;
    QSet<int> m_filled;
    std::vector<std::unique_ptr<Engine::DataSet>> m_lists;
    QList<QPointer<Toolkit::DBLookupCombo>> m_bound;
    int m_shown = 0;
    bool m_loading = false;
    bool m_pendingWrite = false;
    bool m_wroteNow = false;
};

} // namespace Admin
