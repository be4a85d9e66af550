/*
 * Gives components and fonts their kind-dependent behaviour. One table maps each component kind to
 * its name and its abilities, and the kind queries and both name conversions read it, so a new
 * kind needs a row there. Whether a component really stretches is decided by that table together
 * with its own stretch property.
 */
#include "Component.h"

#include <array>

namespace ReportEngine {

namespace {

struct KindInfo
{
    ComponentKind kind;
    const char *name;
    bool dataAware;
    bool canStretch;
};

constexpr std::array<KindInfo, 13> kinds{{
    {ComponentKind::Label, "Label", false, true},
    {ComponentKind::SystemVariable, "SystemVariable", false, false},
    {ComponentKind::Line, "Line", false, false},
    {ComponentKind::Shape, "Shape", false, false},
    {ComponentKind::Image, "Image", false, false},
    {ComponentKind::Memo, "Memo", false, true},
    {ComponentKind::Variable, "Variable", false, true},
    {ComponentKind::DBText, "DBText", true, true},
    {ComponentKind::DBMemo, "DBMemo", true, true},
    {ComponentKind::DBCheckBox, "DBCheckBox", true, false},
    {ComponentKind::DBImage, "DBImage", true, false},
    {ComponentKind::DBRichText, "DBRichText", true, true},
    {ComponentKind::DBCalc, "DBCalc", true, false},
}};

// A kind without a row is treated as the first entry, Label, so the reference returned is always
// valid.
const KindInfo &info(ComponentKind kind)
{
    for (const KindInfo &entry : kinds) {
        if (entry.kind == kind)
            return entry;
    }
    return kinds.front();
}

} // namespace

// The colour is left out because a QFont has none; whoever paints must take it from the spec.
QFont FontSpec::toFont() const
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

QString FontSpec::plainFamily() const
{
    QString plain;
    for (const QChar c : family) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-'))
            plain += c;
    }
    // A family such as "Courier New;}" comes out as "Courier New". If no character survives, Arial
    // stands in, so the result is never empty.
    return plain.isEmpty() ? QStringLiteral("Arial") : plain;
}

Component::Component(ComponentKind kind, const QString &componentName)
    : name(componentName)
    , m_kind(kind)
{
    // These three kinds start out wrapping and growing; for the others both properties stay false
    // until somebody sets them.
    if (kind == ComponentKind::Memo || kind == ComponentKind::DBMemo || kind == ComponentKind::DBRichText) {
        wordWrap = true;
        stretch = true;
    }
}

bool Component::isDataAware() const
{
    return info(m_kind).dataAware;
}

bool Component::canStretch() const
{
    // Both conditions count: a Label stretches only once stretch is set, and a DBCalc does not
    // even then.
    return info(m_kind).canStretch && stretch;
}

QString componentKindName(ComponentKind kind)
{
    return QString::fromLatin1(info(kind).name);
}

// Ignores case and leaves *kind untouched when the name is unknown.
bool componentKindFromName(const QString &name, ComponentKind *kind)
{
    for (const KindInfo &entry : kinds) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            *kind = entry.kind;
            return true;
        }
    }
    return false;
}

} // namespace ReportEngine
