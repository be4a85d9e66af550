/*
 * Works out what a kind form will contain while none of its widgets exist. The constructor numbers
 * the pages from 1 and plans each in turn; planning resolves every declared control to a kind,
 * source and wanted name, and enters the names in shared hashes keyed in upper case. Names that go
 * through unique() and the resolved controls are also kept per page by position. The builder reads
 * them back by position, so planning and building must keep the same order.
 */
#include "KindFormNames.h"

#include "FormSources.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "toolkit/DataSource.h"

#include <algorithm>

namespace RecordForms {

// The tab number is appended to each name, so the add button of page 5 is "SubAdd5".
const SubButton SubButtons[9] = {
    {"SubFirst", "|<", "First entry"},     {"SubPrevious", "<", "Previous entry"},
    {"SubNext", ">", "Next entry"},        {"SubLast", ">|", "Last entry"},
    {"SubAdd", "+", "Add new entry"},      {"SubDelete", "-", "Delete current entry"},
    {"SubAttach", "Attach", "Attach documents to the current entry"},
    {"SubEmail", "Email", "Set up or modify an e-mail alert for the current entry"},
    {"SubChecklist", "Checklist", "Checklist of the current entry"},
};

namespace {

// Name prefixes of the controls the builder names itself.
const char *prefixOf(Ctl kind)
{
    // Label and Caption share "lbl", so one of each over the same text asks for the same name and
    // unique() parts them. Plain edits and kinds not listed get "edt".
    switch (kind) {
    case Ctl::Number: return "num";
    case Ctl::Date: return "dte";
    case Ctl::Check: return "chk";
    case Ctl::Lookup: return "lcb";
    case Ctl::Memo: return "mem";
    case Ctl::Rich: return "rich";
    case Ctl::Picture: return "img";
    case Ctl::Label: return "lbl";
    case Ctl::Button: return "btn";
    case Ctl::FileEdit: return "fed";
    case Ctl::Caption: return "lbl";
    case Ctl::Stepper: return "sb";
    default: return "edt";
    }
}

// "RequiredPercent" -> "Required Percent".
QString captionOf(const QString &field)
{
    QString caption;
    const QString plain = field.startsWith(QLatin1Char('@')) ? field.mid(1) : field;
    for (int i = 0; i < plain.size(); ++i) {
        // A space goes in only where an upper-case letter follows a lower-case one, so runs of
        // capitals stay together: "@AmountTotalPlusFBT" gives "Amount Total Plus FBT".
        if (i > 0 && plain.at(i).isUpper() && plain.at(i - 1).isLower())
            caption += QLatin1Char(' ');
        caption += plain.at(i);
    }
    return caption;
}

// The table name without its ".DAT" extension, in any case. A null dataset or one that is not a
// table gives an empty name.
QString tableOf(const Engine::DataSet *dataSet)
{
    const auto *table = dynamic_cast<const Engine::Table *>(dataSet);
    if (!table)
        return QString();
    QString name = table->tableName();
    if (name.endsWith(QLatin1String(".DAT"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

// Calculated and "@" fields are tested before the data type, so a calculated Float becomes a label
// and not a number edit. A field that was not found gives a plain edit.
Ctl kindOfField(const Engine::Field *field)
{
    if (!field)
        return Ctl::Edit;
    if (field->isCalculated() || field->fieldName().startsWith(QLatin1Char('@')))
        return Ctl::Label;
    switch (field->dataType()) {
    case Engine::FieldType::Boolean: return Ctl::Check;
    case Engine::FieldType::Date:
    case Engine::FieldType::DateTime: return Ctl::Date;
    case Engine::FieldType::SmallInt:
    case Engine::FieldType::Integer:
    case Engine::FieldType::Word:
    case Engine::FieldType::Float:
    case Engine::FieldType::Currency:
    case Engine::FieldType::BCD: return Ctl::Number;
    case Engine::FieldType::Memo: return Ctl::Memo;
    case Engine::FieldType::Graphic:
    case Engine::FieldType::Blob: return Ctl::Picture;
    default: return Ctl::Edit;
    }
}

// Tells which controls get an "LBL_" entry in the plan. An empty caption leaves the label out.
bool hasCaptionLabel(const ResolvedControl &control)
{
    return control.kind != Ctl::Check && control.kind != Ctl::Button && control.kind != Ctl::Caption
           && control.kind != Ctl::Stepper && !control.caption.isEmpty();
}

// The key of a bound control: "DATASET.FIELD" of the data source's dataset; empty when the
// control would show no dataset.
QString bindingKey(const QString &sourceName, const QString &field)
{
    // The key takes the dataset's name, not the data source's, so two sources over one dataset
    // give equal keys.
    Toolkit::DataSource *source = formSource(sourceName);
    const Engine::DataSet *dataSet = source ? source->dataSet() : nullptr;
    return dataSet ? dataSet->name().toUpper() + QLatin1Char('.') + field.toUpper() : QString();
}

} // namespace

// Characters other than letters, digits, "$" and "%" are dropped, the "@" of a field name among
// them: "Cost $/50%" gives "CostAmt50Pct".
QString plainName(const QString &text)
{
    QString name;
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            name += c;
        else if (c == QLatin1Char('$'))
            name += QLatin1String("Amt");
        else if (c == QLatin1Char('%'))
            name += QLatin1String("Pct");
    }
    return name;
}

bool isDataAware(Ctl kind)
{
    return kind != Ctl::Button && kind != Ctl::Caption && kind != Ctl::FileEdit && kind != Ctl::Stepper;
}

// Uses the control's own source before the panel's, and looks a source up only when a field is
// declared. If the source is not found, the field name stays but the source is left empty, and
// planPanel records no binding.
ResolvedControl resolveControl(const ControlDecl &decl, const char *panelSource)
{
    ResolvedControl resolved;
    const QString sourceName = QLatin1String(decl.source ? decl.source : panelSource);
    Toolkit::DataSource *source = decl.field ? formSource(sourceName) : nullptr;
    Engine::DataSet *dataSet = source ? source->dataSet() : nullptr;
    resolved.source = source ? sourceName : QString();
    resolved.field = decl.field ? QLatin1String(decl.field) : QString();
    const Engine::Field *field = dataSet && decl.field ? dataSet->findField(resolved.field) : nullptr;

    Ctl kind = decl.kind;
    // A declared Lookup needs its target too. For Auto the target also decides the kind: a field
    // with a lookup becomes a combo whatever its data type, unless it is an "@" field.
    if (decl.field && (kind == Ctl::Auto || kind == Ctl::Lookup)) {
        resolved.target = lookupTarget(tableOf(dataSet), resolved.field);
        if (kind == Ctl::Auto)
            kind = resolved.target.kind != LookupKind::None && !resolved.field.startsWith(QLatin1Char('@'))
                       ? Ctl::Lookup
                       : kindOfField(field);
    }
    resolved.kind = kind == Ctl::Auto ? Ctl::Edit : kind;
    // A null caption is derived from the field, while a declared empty one stays empty and so
    // suppresses the label.
    resolved.caption = decl.caption ? QLatin1String(decl.caption) : captionOf(resolved.field);
    // A declared name is taken as it stands. Otherwise a number bound to "RequiredPercent" asks
    // for "numRequiredPercent", and an unbound button captioned "Add %" for "btnAddPct".
    resolved.wanted = decl.name ? QLatin1String(decl.name)
                                : QLatin1String(prefixOf(resolved.kind))
                                      + plainName(resolved.field.isEmpty() ? resolved.caption : resolved.field);
    return resolved;
}

KindFormNames::KindFormNames(const KindFormDecl &declaration)
    : m_pages(declaration.pages.size())
{
    int tab = 0;
    for (const PageDecl &decl : declaration.pages)
        planPage(decl, ++tab);
    // Entered last, so the name leads to the page control even if a page used it too.
    own(QStringLiteral("PageControl1"), 0);
}

// Owner 0 means both "unknown" and "the page control"; either way the caption labels are tried
// next.
int KindFormNames::pageOf(const QString &name) const
{
    const QString key = name.toUpper();
    const int owner = m_owners.value(key);
    return owner ? owner : m_labels.value(key);
}

// Unlike pageOf, this leaves the caption labels out.
int KindFormNames::ownerOf(const QString &name) const
{
    return m_owners.value(name.toUpper());
}

// The names come from a hash, so their order means nothing.
QStringList KindFormNames::names() const
{
    return m_spellings.values();
}

// An n past the end gives an empty string, but a tab outside the form's pages throws from at().
QString KindFormNames::claimed(int tab, int n) const
{
    return m_pages.at(size_t(tab - 1)).claims.value(n);
}

const ResolvedControl &KindFormNames::control(int tab, int n) const
{
    return m_pages.at(size_t(tab - 1)).controls.at(size_t(n));
}

const QList<QPair<QString, QString>> &KindFormNames::bindings(int tab) const
{
    return m_pages.at(size_t(tab - 1)).bindings;
}

// A free name is kept. If "edtName" is taken, page 3 gets "edtName3", then "edtName3_2",
// "edtName3_3" and so on. The comparison ignores case.
QString KindFormNames::unique(const QString &wanted, int tab)
{
    QString name = wanted;
    QString key = name.toUpper();
    if (m_owners.contains(key)) {
        const QString onPage = wanted + QString::number(tab);
        name = onPage;
        // The condition also sets key, so it matches the final name when the loop ends.
        for (int n = 2; m_owners.contains(key = name.toUpper()); ++n)
            name = onPage + QLatin1Char('_') + QString::number(n);
    }
    m_pages[size_t(tab - 1)].claims << name;
    own(name, tab, key);
    return name;
}

// Replaces an earlier owner without a check and adds nothing to the claims, so names entered here
// directly do not shift the positions claimed() counts.
void KindFormNames::own(const QString &name, int tab, const QString &key)
{
    const QString upper = key.isEmpty() ? name.toUpper() : key;
    m_owners.insert(upper, tab);
    m_spellings.insert(upper, name);
}

// In the builder's order (see TKindForm::buildPage).
void KindFormNames::planPage(const PageDecl &decl, int tab)
{
    Page &page = m_pages[size_t(tab - 1)];
    unique(QStringLiteral("ts") + plainName(QLatin1String(decl.caption)), tab);
    if (decl.entriesArrangement)
        unique(QStringLiteral("pnlNoEntries") + QString::number(tab), tab);
    if (decl.headerSource) {
        const QString source = QLatin1String(decl.headerSource);
        const QString name = unique(QStringLiteral("lblName") + QString::number(tab), tab);
        if (const QString key = bindingKey(source, QLatin1String(decl.headerField)); !key.isEmpty())
            page.bindings.append({key, name});
        // The label for "@TerminateText" is planned only under a "FullName" header.
        if (qstrcmp(decl.headerField, "FullName") == 0) {
            const QString terminated = unique(QStringLiteral("lblTerminate") + QString::number(tab), tab);
            if (const QString key = bindingKey(source, QStringLiteral("@TerminateText")); !key.isEmpty())
                page.bindings.append({key, terminated});
        }
    }
    if (decl.subNavigator) {
        const QString number = QString::number(tab);
        for (const SubButton &button : SubButtons) {
            own(QLatin1String(button.name) + number, tab);
            if (qstrcmp(button.name, "SubAttach") == 0)
                own(QStringLiteral("lblSubAttach") + number, tab);
        }
        own(QStringLiteral("SubLabel") + number, tab);
    }
    // A second list counts only when the first one has a grid.
    if (decl.list.grid) {
        planList(decl.list, tab, true);
        if (decl.secondList.grid)
            planList(decl.secondList, tab, false);
    }
    // Bindings are held per panel because inner pages reorder them: with inner pages holding
    // panels {0} and {1, 2}, the order is 1, 2, 0. A panel listed by no inner page adds none.
    std::vector<QList<QPair<QString, QString>>> panelBindings;
    for (const PanelDecl &panel : decl.panels)
        panelBindings.push_back(planPanel(panel, tab));
    if (!decl.inner.name) {
        for (const auto &bindings : panelBindings)
            page.bindings << bindings;
        return;
    }
    own(QLatin1String(decl.inner.name), tab);
    for (const char *innerPage : decl.inner.pages)
        own(QStringLiteral("ts") + plainName(QLatin1String(decl.caption)) + plainName(QLatin1String(innerPage)), tab);
    // The inner pages hold the panels they list. A page control lowers each page added behind
    // the first, so its widgets hold the last page first and the first page last.
    for (size_t i = decl.inner.pages.size(); i-- > 0;)
        for (int index : decl.inner.panels[i])
            page.bindings << panelBindings.at(size_t(index));
}

void KindFormNames::planList(const ListDecl &decl, int tab, bool tabControl)
{
    unique(QLatin1String(decl.panel), tab);
    if (tabControl && decl.tabControl)
        own(QLatin1String(decl.tabControl), tab);
    own(QLatin1String(decl.grid), tab);
}

QList<QPair<QString, QString>> KindFormNames::planPanel(const PanelDecl &decl, int tab)
{
    QList<QPair<QString, QString>> bindings;
    unique(QLatin1String(decl.name), tab);
    for (const ControlDecl &control : decl.controls) {
        ResolvedControl resolved = resolveControl(control, decl.source);
        const QString name = unique(resolved.wanted, tab);
        // Built from the name after unique(), so the label of "edtName3" is entered as
        // "LBL_EDTNAME3".
        if (hasCaptionLabel(resolved))
            m_labels.insert(QStringLiteral("LBL_") + name.toUpper(), tab);
        if (isDataAware(resolved.kind) && !resolved.source.isEmpty())
            if (const QString key = bindingKey(resolved.source, resolved.field); !key.isEmpty())
                bindings.append({key, name});
        // Positions run on through all panels of the page. The push comes last because it moves
        // resolved away.
        m_pages[size_t(tab - 1)].controls.push_back(std::move(resolved));
    }
    return bindings;
}

} // namespace RecordForms
