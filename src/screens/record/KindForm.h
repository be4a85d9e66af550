#pragma once

#include "FormDeclarations.h"
#include "LookupTargets.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QTabWidget;
class QVBoxLayout;

namespace Toolkit {
class DataGrid;
class DBLookupCombo;
} // namespace Toolkit

// The base of the record-kind forms: built from the kind's declaration, it holds one page
// control "PageControl1" with the kind's pages in page order. The form itself is never shown;
// the record window borrows the page control and gives it back (revertPageControl).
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

    // A control of the form by component name, in any case; nullptr when there is none.
    QWidget *control(const QString &name) const;
    template<typename T>
    T *controlAs(const QString &name) const
    {
        return qobject_cast<T *>(control(name));
    }
    QStringList controlNames() const;

    int pageCount() const;
    // Page n (1-based, in page order), its child grid, its "NO ENTRIES" background panel.
    QWidget *page(int tab) const;
    Toolkit::DataGrid *pageGrid(int tab) const;
    QWidget *entriesBackground(int tab) const;
    // The pages' detail panels and lists, which stand over the background.
    QList<QWidget *> pagePanels(int tab) const;

    QList<Toolkit::DBLookupCombo *> lookupCombos() const;
    // What a combo of the form looks up.
    RecordForms::LookupTarget lookupOf(const QWidget *combo) const;

    // The form's own creation step, run once the pages are built.
    virtual void FormCreate() {}

private:
    struct PageParts
    {
        QWidget *page = nullptr;
        Toolkit::DataGrid *grid = nullptr;
        QWidget *background = nullptr;
        QList<QWidget *> panels;
    };

    void build();
    void buildPage(const RecordForms::PageDecl &decl, int tab, QWidget *page);
    void buildInnerPages(const RecordForms::PageDecl &decl, int tab, QWidget *body, QVBoxLayout *column);
    void buildPanelColumns(const RecordForms::PageDecl &decl, int tab, QWidget *body, QVBoxLayout *column);
    QWidget *buildPanel(const RecordForms::PanelDecl &decl, int tab, QWidget *parent);
    QWidget *buildList(const RecordForms::ListDecl &decl, int tab, bool tabControl, QWidget *parent);
    QWidget *buildSubNavigator(const RecordForms::PageDecl &decl, int tab, QWidget *parent);
    QWidget *buildControl(const RecordForms::ControlDecl &decl, const char *panelSource, int tab, QString *label,
                          QWidget *parent);
    QString uniqueName(const QString &wanted, int tab);
    void remember(QWidget *widget);

    const RecordForms::KindFormDecl &m_declaration;
    QTabWidget *m_pageControl = nullptr;
    QList<PageParts> m_pages;
    QHash<QString, QWidget *> m_controls; // by upper-case name
    QHash<const QWidget *, RecordForms::LookupTarget> m_lookups;
};
