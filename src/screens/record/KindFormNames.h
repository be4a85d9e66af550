#pragma once

#include "FormDeclarations.h"
#include "LookupTargets.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <vector>

namespace RecordForms {

// A declared control as the form builder makes it: the control kind (by the field's type when
// not declared), what it looks up, its data source and the component name it asks for.
struct ResolvedControl
{
    Ctl kind = Ctl::Edit;
    LookupTarget target;
    QString source; // the data source's name; empty for unbound controls
    QString field;
    QString caption;
    QString wanted;
};
ResolvedControl resolveControl(const ControlDecl &decl, const char *panelSource);

// Whether the builder makes a data-aware control for the kind.
bool isDataAware(Ctl kind);
// "Educ/Train" -> "EducTrain"; "$" and "%" become "Amt" and "Pct".
QString plainName(const QString &text);

// The sub-navigator's buttons of a child page, named with the page's tab number.
struct SubButton
{
    const char *name;
    const char *text;
    const char *hint;
};
extern const SubButton SubButtons[9];

// The component names of a kind form, worked out from its declaration in the order in which the
// builder names the widgets: which page holds a name, and which controls of a page show which
// data fields, are known before the page's widgets are made. Of two widgets given the same name
// the one named last answers to it.
class KindFormNames
{
public:
    explicit KindFormNames(const KindFormDecl &declaration);

    // The page (1-based) holding a widget of that name, in any case (controls and their
    // captions' labels); 0 when no page does.
    int pageOf(const QString &name) const;
    // The page whose widget answers to the name: 0 for none and for the page control.
    int ownerOf(const QString &name) const;
    QStringList names() const;
    // The page's n-th name that the builder makes unique (0-based, in the builder's order).
    QString claimed(int tab, int n) const;
    // The page's n-th declared control as the builder makes it (0-based, in the builder's order).
    const ResolvedControl &control(int tab, int n) const;
    // The page's controls bound to a field: "DATASET.FIELD" and the control's name, in the order
    // of the page's widgets.
    const QList<QPair<QString, QString>> &bindings(int tab) const;

private:
    struct Page
    {
        QStringList claims;
        std::vector<ResolvedControl> controls;
        QList<QPair<QString, QString>> bindings;
    };

    void planPage(const PageDecl &decl, int tab);
    void planList(const ListDecl &decl, int tab, bool tabControl);
    QList<QPair<QString, QString>> planPanel(const PanelDecl &decl, int tab);
    QString unique(const QString &wanted, int tab);
    void own(const QString &name, int tab, const QString &key = QString()); // key: the name in upper case

    std::vector<Page> m_pages;
    QHash<QString, int> m_owners; // by upper-case name: the page, 0 for the page control
    QHash<QString, QString> m_spellings;
    QHash<QString, int> m_labels; // the captions' labels, by upper-case name
};

} // namespace RecordForms
