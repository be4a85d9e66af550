#pragma once

#include "FormDeclarations.h"
#include "KindFormNames.h"
#include "LookupTargets.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QTabWidget;
class QVBoxLayout;

namespace Toolkit {
class DataGrid;
class DBLookupCombo;
} // namespace Toolkit

// The base of the record-kind forms: built from the kind's declaration, it holds one page
// control "PageControl1" with the kind's pages in page order. The form itself is never shown;
// the record window borrows the page control and gives it back (revertPageControl).
//
// A page's widgets are made the first time the page is shown or anything asks for one of its
// parts (a control by name, its grid, panels or background); its names are known from the
// declaration before that. Each page made emits pageBuilt, on which the record window runs its
// set-up for that page.
class TKindForm : public QWidget
{
    Q_OBJECT
public:
    explicit TKindForm(const RecordForms::KindFormDecl &declaration, QWidget *parent = nullptr);
    ~TKindForm() override;

    int kind() const { return m_declaration.kind; }
    const RecordForms::KindFormDecl &declaration() const { return m_declaration; }
    QTabWidget *PageControl1() const { return m_pageControl; }
    // Makes the form the page control's parent again.
    void revertPageControl();

    // A control of the form by component name, in any case; nullptr when there is none. Its
    // page is made first.
    QWidget *control(const QString &name) const;
    template<typename T>
    T *controlAs(const QString &name) const
    {
        return qobject_cast<T *>(control(name));
    }
    QStringList controlNames() const;

    int pageCount() const;
    // Makes page n's widgets unless they are made (1-based; other numbers are ignored).
    void ensurePage(int tab) const;
    void buildAllPages() const;
    bool isPageBuilt(int tab) const;
    // The page holding a widget of that name (a control or its caption's label), without making
    // it; 0 when none does.
    int pageOf(const QString &name) const { return m_names.pageOf(name); }
    // The page's controls bound to a field, as "DATASET.FIELD" and name, in the page's order
    // (known before the page is made).
    const QList<QPair<QString, QString>> &pageBindings(int tab) const { return m_names.bindings(tab); }

    // Page n (1-based, in page order), its child grid, its "NO ENTRIES" background panel.
    QWidget *page(int tab) const;
    Toolkit::DataGrid *pageGrid(int tab) const;
    QWidget *entriesBackground(int tab) const;
    // The pages' detail panels and lists, which stand over the background.
    QList<QWidget *> pagePanels(int tab) const;

    // Every lookup combo of the form: all its pages are made.
    QList<Toolkit::DBLookupCombo *> lookupCombos() const;
    // The lookup combos of a page that is made (none of one that is not).
    QList<Toolkit::DBLookupCombo *> builtLookupCombos(int tab) const;
    // What a combo of the form looks up.
    RecordForms::LookupTarget lookupOf(const QWidget *combo) const;

    // The form's own creation step, run once the pages are built.
    virtual void FormCreate() {}
    // Runs the form's own step on the page holding the named control once the page is made (at
    // once when it is), after the page's pageBuilt, as a step that follows the record's rows.
    void whenBuilt(const QString &name, const std::function<void()> &step);

signals:
    // Page n's widgets were made.
    void pageBuilt(int tab);

private:
    struct PageParts
    {
        QWidget *page = nullptr;
        Toolkit::DataGrid *grid = nullptr;
        QWidget *background = nullptr;
        QList<QWidget *> panels;
        QList<Toolkit::DBLookupCombo *> combos;
        bool built = false;
        QList<std::function<void()>> whenBuilt;
        int claims = 0;   // names taken from the name plan
        int controls = 0; // declared controls made
    };

    void build();
    void buildPage(int tab);
    void buildInnerPages(const RecordForms::PageDecl &decl, int tab, QWidget *body, QVBoxLayout *column);
    void buildPanelColumns(const RecordForms::PageDecl &decl, int tab, QWidget *body, QVBoxLayout *column);
    QWidget *buildPanel(const RecordForms::PanelDecl &decl, int tab, QWidget *parent);
    QWidget *buildList(const RecordForms::ListDecl &decl, int tab, bool tabControl, QWidget *parent);
    QWidget *buildSubNavigator(const RecordForms::PageDecl &decl, int tab, QWidget *parent);
    QWidget *buildControl(int tab, QString *label, QWidget *parent);
    QString uniqueName(const QString &wanted, int tab);
    void remember(QWidget *widget, int tab);
    void rememberLabel(QLabel *label);

    const RecordForms::KindFormDecl &m_declaration;
    RecordForms::KindFormNames m_names;
    QTabWidget *m_pageControl = nullptr;
    QList<PageParts> m_pages;
    QHash<QString, QWidget *> m_controls; // by upper-case name
    QHash<const QWidget *, RecordForms::LookupTarget> m_lookups;
};
