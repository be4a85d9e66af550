#pragma once

#include "reportengine/Component.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace ReportEngine {

// The properties the designer's panel offers, as a table: the template key (what is stored),
// the caption, the editor and the kinds that have it. Values go through the template format's
// own property table, so the panel and the stored template never disagree.
struct DesignerProperty
{
    enum Editor { Text, Lines, Number, Integer, Boolean, Choice, Pipeline, Field, GroupName, Geometry, Colour, Picture };

    const char *key;
    const char *caption;
    Editor editor;
    QList<ComponentKind> kinds; // empty: every kind

    bool appliesTo(ComponentKind kind) const;
};

namespace DesignerProperties {

const QList<DesignerProperty> &all();
QList<const DesignerProperty *> of(ComponentKind kind);
const DesignerProperty *find(const QString &key);
bool has(ComponentKind kind, const QString &key);
// Every property the panel offers is the same on both.
bool sameState(const Component &a, const Component &b);

// The property's value on the component: geometry keys ("left", "top", "width", "height") in mm,
// enumerations by name, the rest as the template stores them.
QVariant value(const Component &component, const QString &key);
// Throws ReportError for an unknown key or value.
void setValue(Component &component, const QString &key, const QVariant &value);
// The names of an enumerated property.
QStringList choices(const QString &key);

// A component's size when it is placed from the palette, and its first text.
QSizeF defaultSize(ComponentKind kind);
QString defaultText(ComponentKind kind);
// The palette's order and captions.
QList<ComponentKind> paletteKinds();
QString paletteCaption(ComponentKind kind);

} // namespace DesignerProperties

} // namespace ReportEngine
