/*
 * Static tables describe what can be edited on each kind of component and how a new one starts
 * out. Lookups by kind or key walk these tables. Values are read and written along two paths: the
 * four geometry keys act directly on the component's rectangle, and any other key is passed to
 * TemplateFormat. The property table is built once and lives until the program ends, so pointers
 * to its rows can be kept.
 */
#include "DesignerProperties.h"

#include "reportengine/TemplateFormat.h"

#include <QJsonValue>
#include <QSizeF>

namespace ReportEngine {

namespace {

using K = ComponentKind;
using P = DesignerProperty;

// all() copies these lists into its table on its first call, so it must not be called while
// globals are still being initialised.
const QList<K> textKinds{K::Label, K::SystemVariable, K::Memo, K::Variable, K::DBText, K::DBMemo, K::DBCalc};
const QList<K> dataKinds{K::DBText, K::DBMemo, K::DBCheckBox, K::DBImage, K::DBRichText, K::DBCalc};
const QList<K> formattedKinds{K::SystemVariable, K::Variable, K::DBText, K::DBCalc};
const QList<K> wrappingKinds{K::Label, K::Memo, K::Variable, K::DBText, K::DBMemo};
const QList<K> stretchingKinds{K::Label, K::Memo, K::DBText, K::DBMemo, K::DBRichText};

// Ties a geometry key to the QRectF getter that reads it. setValue() also uses the getter to tell
// which of the four sides it has to change.
struct Geometry
{
    const char *key;
    qreal (QRectF::*get)() const;
};

// Left and top move the component; width and height size it.
constexpr Geometry geometry[] = {
    {"left", &QRectF::left}, {"top", &QRectF::top}, {"width", &QRectF::width}, {"height", &QRectF::height},
};

// Null means the key is not a geometry key, and the caller then turns to TemplateFormat.
const Geometry *geometryOf(const QString &key)
{
    for (const Geometry &g : geometry) {
        if (key == QLatin1String(g.key))
            return &g;
    }
    return nullptr;
}

// What a component of this kind starts with when placed, sizes in mm, and its palette caption.
struct KindDefaults
{
    ComponentKind kind;
    const char *caption;
    double width, height;
    const char *text;
};

// The order of the rows is the order of the palette, and the first row doubles as the fallback in
// defaultsOf().
constexpr KindDefaults kindDefaults[] = {
    {K::Label, "Label", 25, 5, "Label"},
    {K::DBText, "Data Text", 30, 5, ""},
    {K::DBMemo, "Data Memo", 50, 15, ""},
    {K::DBCalc, "Data Calculation", 25, 5, ""},
    {K::DBCheckBox, "Data Check Box", 5, 5, ""},
    {K::DBImage, "Data Picture", 25, 25, ""},
    {K::DBRichText, "Data Rich Text", 60, 20, ""},
    {K::SystemVariable, "System Variable", 30, 5, ""},
    {K::Variable, "Variable", 30, 5, ""},
    {K::Memo, "Memo", 50, 15, ""},
    {K::Line, "Line", 50, 1, ""},
    {K::Shape, "Shape", 25, 10, ""},
    {K::Image, "Picture", 25, 25, ""},
};

// A kind without a row gets the first one, the label: 25 by 5 mm with the text "Label".
const KindDefaults &defaultsOf(ComponentKind kind)
{
    for (const KindDefaults &d : kindDefaults) {
        if (d.kind == kind)
            return d;
    }
    return kindDefaults[0];
}

} // namespace

bool DesignerProperty::appliesTo(ComponentKind kind) const
{
    return kinds.isEmpty() || kinds.contains(kind);
}

// The order of the rows is the order of the editors in the panel. A key may appear more than once
// with different kinds: "text" is a single line for labels and variables but a multi-line editor
// for memos. The kinds of such rows must not overlap, or one component would get two editors for
// the same key.
const QList<DesignerProperty> &DesignerProperties::all()
{
    static const QList<DesignerProperty> list{
        {"left", "Left", P::Geometry, {}},
        {"top", "Top", P::Geometry, {}},
        {"width", "Width", P::Geometry, {}},
        {"height", "Height", P::Geometry, {}},
        {"text", "Text", P::Text, {K::Label, K::Variable}},
        {"text", "Lines", P::Lines, {K::Memo}},
        {"variable", "Variable", P::Choice, {K::SystemVariable}},
        {"pipeline", "Pipeline", P::Pipeline, dataKinds},
        {"field", "Field", P::Field, dataKinds},
        {"calc", "Calculation", P::Choice, {K::DBCalc}},
        {"resetGroup", "Reset Group", P::GroupName, {K::DBCalc}},
        {"fontName", "Font", P::Text, textKinds},
        {"fontSize", "Font Size", P::Number, textKinds},
        {"bold", "Bold", P::Boolean, textKinds},
        {"italic", "Italic", P::Boolean, textKinds},
        {"underline", "Underline", P::Boolean, textKinds},
        {"alignment", "Alignment", P::Choice, textKinds},
        {"displayFormat", "Display Format", P::Text, formattedKinds},
        {"blankWhenZero", "Blank When Zero", P::Boolean, {K::DBText, K::DBCalc}},
        {"wordWrap", "Word Wrap", P::Boolean, wrappingKinds},
        {"stretch", "Stretch", P::Boolean, stretchingKinds},
        {"lineSide", "Position", P::Choice, {K::Line}},
        {"shape", "Shape", P::Choice, {K::Shape}},
        {"penWidth", "Pen Width", P::Number, {K::Line, K::Shape}},
        {"fontColour", "Font Colour", P::Colour, textKinds},
        {"transparent", "Transparent", P::Boolean, textKinds},
        {"background", "Background", P::Colour, textKinds},
        {"penColour", "Pen Colour", P::Colour, {K::Line, K::Shape}},
        {"brushColour", "Fill Colour", P::Colour, {K::Shape}},
        {"picture", "Picture", P::Picture, {K::Image}},
        {"keepAspect", "Keep Aspect", P::Boolean, {K::Image, K::DBImage}},
        {"stretchPicture", "Stretch Picture", P::Boolean, {K::Image, K::DBImage}},
        {"checkedValue", "Checked Value", P::Text, {K::DBCheckBox}},
        {"save", "Save", P::Boolean, textKinds},
        {"saveOrder", "Save Order", P::Integer, textKinds},
        {"visible", "Visible", P::Boolean, {}},
    };
    return list;
}

// Keeps the table's order. A line, for example, gets left, top, width, height, lineSide, penWidth,
// penColour and visible. The pointers lead into the static table and are not the caller's to
// delete.
QList<const DesignerProperty *> DesignerProperties::of(ComponentKind kind)
{
    QList<const DesignerProperty *> list;
    for (const DesignerProperty &property : all()) {
        if (property.appliesTo(kind))
            list.append(&property);
    }
    return list;
}

// Returns the first row with the key. For "text" that is the row for labels and variables, so ask
// has() whether a given kind has a property.
const DesignerProperty *DesignerProperties::find(const QString &key)
{
    for (const DesignerProperty &property : all()) {
        if (key == QLatin1String(property.key))
            return &property;
    }
    return nullptr;
}

bool DesignerProperties::has(ComponentKind kind, const QString &key)
{
    for (const DesignerProperty &property : all()) {
        // Both tests belong together: stopping at the first matching key would deny "text" to a
        // memo, whose row is the second one.
        if (key == QLatin1String(property.key) && property.appliesTo(kind))
            return true;
    }
    return false;
}

// Compares every row of the table, including those that do not apply to the components' kinds.
// What has no row, such as the name, does not count.
bool DesignerProperties::sameState(const Component &a, const Component &b)
{
    for (const DesignerProperty &property : all()) {
        const QString key = QString::fromLatin1(property.key);
        if (value(a, key) != value(b, key))
            return false;
    }
    return true;
}

// Geometry comes back as a number in mm, the rest as the template's JSON value turned into a
// variant.
QVariant DesignerProperties::value(const Component &component, const QString &key)
{
    if (const Geometry *g = geometryOf(key))
        return (component.rect.*(g->get))();
    return TemplateFormat::componentProperty(component, key).toVariant();
}

// Left and top move the rectangle and keep its size: with left 10 and width 30, setting left to 20
// puts the right edge at 50. Width and height keep the top left corner, and a negative size
// becomes 0. A geometry value that is not a number counts as 0 and does not throw.
void DesignerProperties::setValue(Component &component, const QString &key, const QVariant &value)
{
    if (const Geometry *g = geometryOf(key)) {
        const double mm = value.toDouble();
        QRectF &r = component.rect;
        if (g->get == &QRectF::left)
            r.moveLeft(mm);
        else if (g->get == &QRectF::top)
            r.moveTop(mm);
        else if (g->get == &QRectF::width)
            r.setWidth(qMax(0.0, mm));
        else
            r.setHeight(qMax(0.0, mm));
        return;
    }
    TemplateFormat::setComponentProperty(component, key, QJsonValue::fromVariant(value));
}

QStringList DesignerProperties::choices(const QString &key)
{
    return TemplateFormat::enumerationNames(key);
}

QSizeF DesignerProperties::defaultSize(ComponentKind kind)
{
    const KindDefaults &d = defaultsOf(kind);
    return {d.width, d.height};
}

QString DesignerProperties::defaultText(ComponentKind kind)
{
    return QString::fromLatin1(defaultsOf(kind).text);
}

// One entry for each row of kindDefaults, in the same order.
QList<ComponentKind> DesignerProperties::paletteKinds()
{
    QList<ComponentKind> kinds;
    for (const KindDefaults &d : kindDefaults)
        kinds.append(d.kind);
    return kinds;
}

// The caption is returned untranslated.
QString DesignerProperties::paletteCaption(ComponentKind kind)
{
    return QString::fromLatin1(defaultsOf(kind).caption);
}

} // namespace ReportEngine
