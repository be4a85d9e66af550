/*
 * Turns a report into JSON text and back, and gives access to single component properties by key.
 * Saving gathers page, bands, groups, data views and criteria into one root object; loading checks
 * the format tag and version, reads into a scratch report, copies that into the target and then
 * fires the load-end event. Component properties run through one table of getters and setters that
 * saving, loading and the access by key share. Enumerations are stored by name, so the order of
 * their values can change without harm to saved templates.
 */
#include "TemplateFormat.h"

#include "Report.h"
#include "ReportError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <functional>

namespace ReportEngine {

namespace {

// ---- enumerations by name ---------------------------------------------------------------

template<typename E, std::size_t N>
using NameTable = std::array<std::pair<E, const char *>, N>;

// Templates hold these names, so a changed spelling makes existing files unreadable. The count in
// the type must follow the entries: too small does not compile, and too large leaves an entry with
// a null name.
constexpr NameTable<SystemVariableKind, 7> variableNames{{
    {SystemVariableKind::PrintDate, "PrintDate"},
    {SystemVariableKind::PrintTime, "PrintTime"},
    {SystemVariableKind::PrintDateTime, "PrintDateTime"},
    {SystemVariableKind::PageNumber, "PageNumber"},
    {SystemVariableKind::PageCount, "PageCount"},
    {SystemVariableKind::PageNOfM, "PageNOfM"},
    {SystemVariableKind::DocumentName, "DocumentName"},
}};
constexpr NameTable<CalcKind, 5> calcNames{{
    {CalcKind::Sum, "Sum"}, {CalcKind::Count, "Count"}, {CalcKind::Minimum, "Minimum"},
    {CalcKind::Maximum, "Maximum"}, {CalcKind::Average, "Average"},
}};
constexpr NameTable<ShapeKind, 3> shapeNames{{
    {ShapeKind::Rectangle, "Rectangle"}, {ShapeKind::RoundRectangle, "RoundRectangle"}, {ShapeKind::Ellipse, "Ellipse"},
}};
constexpr NameTable<LineSide, 4> lineNames{{
    {LineSide::Top, "Top"}, {LineSide::Bottom, "Bottom"}, {LineSide::Left, "Left"}, {LineSide::Right, "Right"},
}};
constexpr NameTable<TextAlignment, 3> alignmentNames{{
    {TextAlignment::Left, "Left"}, {TextAlignment::Right, "Right"}, {TextAlignment::Centre, "Centre"},
}};

// A value without an entry gives an empty text, which valueOf refuses when the template is loaded
// again, so a new enumerator needs its entry in the table.
template<typename E, std::size_t N>
QString nameOf(const NameTable<E, N> &table, E value)
{
    for (const auto &[entry, name] : table) {
        if (entry == value)
            return QString::fromLatin1(name);
    }
    return QString();
}

// Letter case is ignored, so "centre" finds Centre. A name that is not in the table throws instead
// of falling back to a default; what tells the user which kind of value was wrong.
template<typename E, std::size_t N>
E valueOf(const NameTable<E, N> &table, const QString &name, const char *what)
{
    for (const auto &[entry, entryName] : table) {
        if (name.compare(QLatin1String(entryName), Qt::CaseInsensitive) == 0)
            return entry;
    }
    throw ReportError(QStringLiteral("Unknown %1 \"%2\"").arg(QLatin1String(what), name));
}

// ---- component properties, as a table ----------------------------------------------------

struct Property
{
    // The key stands in the template files and is also what componentProperty and
    // setComponentProperty look up, so renaming it affects both.
    const char *name;
    std::function<QJsonValue(const Component &)> get;
    std::function<void(Component &, const QJsonValue &)> set;
};

// The form is #AARRGGBB, which keeps the transparency: opaque red is written as "#ffff0000".
QJsonValue colourValue(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

QColor colourFrom(const QJsonValue &value)
{
    // A JSON value that is not a text arrives here as an empty one, gives no valid colour and is
    // refused like an unknown name.
    const QColor color = QColor::fromString(value.toString());
    if (!color.isValid())
        throw ReportError(QStringLiteral("Unknown colour \"%1\"").arg(value.toString()));
    return color;
}

// Each macro makes one table entry from a key and a member, which may be a path such as
// font.family. The plain kinds do not fail on a value of the wrong JSON type: it becomes an empty
// text, false or 0.
#define PS_TEXT(key, member) {key, [](const Component &c) { return QJsonValue(c.member); }, [](Component &c, const QJsonValue &v) { c.member = v.toString(); }}
#define PS_BOOL(key, member) {key, [](const Component &c) { return QJsonValue(c.member); }, [](Component &c, const QJsonValue &v) { c.member = v.toBool(); }}
#define PS_NUMBER(key, member) {key, [](const Component &c) { return QJsonValue(c.member); }, [](Component &c, const QJsonValue &v) { c.member = v.toDouble(); }}
// toInt also gives 0 for a number with a fraction, such as 2.5.
#define PS_INT(key, member) {key, [](const Component &c) { return QJsonValue(c.member); }, [](Component &c, const QJsonValue &v) { c.member = v.toInt(); }}
// Colours and enumerations throw on a value they do not know, and do so before the member is
// assigned, so the component keeps its old value.
#define PS_COLOUR(key, member) {key, [](const Component &c) { return colourValue(c.member); }, [](Component &c, const QJsonValue &v) { c.member = colourFrom(v); }}
#define PS_ENUM(key, member, table, what) {key, [](const Component &c) { return QJsonValue(nameOf(table, c.member)); }, [](Component &c, const QJsonValue &v) { c.member = valueOf(table, v.toString(), what); }}

const std::vector<Property> &properties()
{
    // Built once, on the first call, and shared from then on. The order of the entries does not
    // show in the files, because QJsonObject keeps its keys sorted. The picture is the one entry
    // written out by hand, since its raw bytes have to pass through Base64 to fit into JSON.
    static const std::vector<Property> list{
        PS_BOOL("visible", visible),
        PS_TEXT("fontName", font.family),
        PS_NUMBER("fontSize", font.pointSize),
        PS_BOOL("bold", font.bold),
        PS_BOOL("italic", font.italic),
        PS_BOOL("underline", font.underline),
        PS_COLOUR("fontColour", font.color),
        PS_ENUM("alignment", alignment, alignmentNames, "alignment"),
        PS_BOOL("wordWrap", wordWrap),
        PS_BOOL("stretch", stretch),
        PS_BOOL("transparent", transparent),
        PS_COLOUR("background", background),
        PS_BOOL("save", save),
        PS_INT("saveOrder", saveOrder),
        PS_TEXT("text", text),
        PS_TEXT("pipeline", pipeline),
        PS_TEXT("field", field),
        PS_TEXT("displayFormat", displayFormat),
        PS_BOOL("blankWhenZero", blankWhenZero),
        PS_ENUM("variable", variable, variableNames, "system variable"),
        PS_ENUM("calc", calc, calcNames, "calculation"),
        PS_TEXT("resetGroup", resetGroup),
        PS_ENUM("lineSide", lineSide, lineNames, "line position"),
        PS_NUMBER("penWidth", penWidth),
        PS_COLOUR("penColour", penColor),
        PS_BOOL("noPen", noPen),
        PS_ENUM("shape", shape, shapeNames, "shape"),
        PS_COLOUR("brushColour", brushColor),
        PS_BOOL("stretchWithBand", stretchWithBand),
        {"picture", [](const Component &c) { return QJsonValue(QString::fromLatin1(c.picture.toBase64())); },
         [](Component &c, const QJsonValue &v) { c.picture = QByteArray::fromBase64(v.toString().toLatin1()); }},
        PS_BOOL("keepAspect", keepAspect),
        PS_BOOL("stretchPicture", stretchPicture),
        PS_TEXT("checkedValue", checkedValue),
        PS_TEXT("onPrint", onPrintHandler),
    };
    return list;
}

#undef PS_TEXT
#undef PS_BOOL
#undef PS_NUMBER
#undef PS_INT
#undef PS_COLOUR
#undef PS_ENUM

QJsonObject componentToJson(const Component &component)
{
    // Kind, name and place are written for every component, whatever their values.
    QJsonObject object{
        {"kind", componentKindName(component.kind())},
        {"name", component.name},
        {"left", component.rect.left()},
        {"top", component.rect.top()},
        {"width", component.rect.width()},
        {"height", component.rect.height()},
    };
    // A fresh component of the same kind supplies the defaults to compare with. Templates leave
    // out what equals them, so changing a default in Component also changes how existing templates
    // are read.
    const Component defaults(component.kind(), QString());
    for (const Property &property : properties()) {
        const QJsonValue value = property.get(component);
        // If a new component has a font size of 10, one at 10 leaves "fontSize" out and one at 12
        // writes 12.
        if (value != property.get(defaults))
            object.insert(QLatin1String(property.name), value);
    }
    return object;
}

std::unique_ptr<Component> componentFromJson(const QJsonObject &object)
{
    // The kind has no value until componentKindFromName succeeds; a name it refuses throws before
    // the variable is used.
    ComponentKind kind;
    const QString kindName = object.value("kind").toString();
    if (!componentKindFromName(kindName, &kind))
        throw ReportError(QStringLiteral("Unknown component kind \"%1\"").arg(kindName));
    auto component = std::make_unique<Component>(kind, object.value("name").toString());
    // A missing number counts as 0, so a component without a place sits at 0, 0 with no size.
    component->rect = QRectF(object.value("left").toDouble(), object.value("top").toDouble(),
                             object.value("width").toDouble(), object.value("height").toDouble());
    // The loop follows the table and not the object. Keys the table does not know are passed over
    // in silence, and a property that is absent keeps the default of the new component, which is
    // the counterpart of what componentToJson leaves out.
    for (const Property &property : properties()) {
        const QString key = QLatin1String(property.name);
        if (object.contains(key))
            property.set(*component, object.value(key));
    }
    return component;
}

QJsonObject bandToJson(const Band &band)
{
    // An array keeps the order of the components, and bandFromJson adds them in that same order.
    QJsonArray components;
    for (const auto &component : band.components())
        components.append(componentToJson(*component));
    return QJsonObject{
        {"height", band.height},
        {"visible", band.visible},
        {"dynamicHeight", band.dynamicHeight},
        {"components", components},
    };
}

// The old components go first, so those read replace them instead of joining them. An empty object
// therefore gives a band without components.
void bandFromJson(Band &band, const QJsonObject &object)
{
    band.clear();
    // For a missing key the band keeps the value it has at this point, which is passed in as the
    // fallback.
    band.height = object.value("height").toDouble(band.height);
    band.visible = object.value("visible").toBool(band.visible);
    band.dynamicHeight = object.value("dynamicHeight").toBool(band.dynamicHeight);
    for (const QJsonValue &value : object.value("components").toArray())
        band.add(componentFromJson(value.toObject()));
}

QJsonObject pageToJson(const PageSetup &page)
{
    return QJsonObject{
        {"paper", page.paperName},
        {"width", page.paperSize.width()},
        {"height", page.paperSize.height()},
        {"orientation", page.orientation == Orientation::Portrait ? "Portrait" : "Landscape"},
        {"marginLeft", page.margins.left()},
        {"marginTop", page.margins.top()},
        {"marginRight", page.margins.right()},
        {"marginBottom", page.margins.bottom()},
        {"printer", page.printerName},
    };
}

PageSetup pageFromJson(const QJsonObject &object)
{
    // A new PageSetup supplies the fallback for missing keys, so a template without a "page"
    // object gets the default page.
    PageSetup page;
    page.paperName = object.value("paper").toString(page.paperName);
    page.paperSize = QSizeF(object.value("width").toDouble(page.paperSize.width()),
                            object.value("height").toDouble(page.paperSize.height()));
    const QString orientation = object.value("orientation").toString(QStringLiteral("Portrait"));
    // Landscape sets the member, and Portrait, also assumed when the key is missing, leaves it as
    // a new PageSetup has it. Any other text is an error.
    if (orientation.compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0)
        page.orientation = Orientation::Landscape;
    else if (orientation.compare(QLatin1String("Portrait"), Qt::CaseInsensitive) != 0)
        throw ReportError(QStringLiteral("Unknown orientation \"%1\"").arg(orientation));
    page.margins = QMarginsF(object.value("marginLeft").toDouble(page.margins.left()),
                             object.value("marginTop").toDouble(page.margins.top()),
                             object.value("marginRight").toDouble(page.margins.right()),
                             object.value("marginBottom").toDouble(page.margins.bottom()));
    page.printerName = object.value("printer").toString(page.printerName);
    return page;
}

// Ties a key in the file to a member of Report, so one loop can reach each fixed band by
// report.*entry.band.
struct NamedBand
{
    const char *key;
    Band Report::*band;
};

// Writing, reading and the final copy in load all walk this list. A further fixed band in Report
// needs an entry here, or its contents would be lost on saving and loading.
constexpr std::array<NamedBand, 5> namedBands{{
    {"title", &Report::title},
    {"pageHeader", &Report::pageHeader},
    {"detail", &Report::detail},
    {"pageFooter", &Report::pageFooter},
    {"summary", &Report::summary},
}};

// Keys must match in letter case, unlike the enumeration names. The reference returned stays valid
// because the table is static.
const Property &propertyByKey(const QString &key)
{
    for (const Property &property : properties()) {
        if (key == QLatin1String(property.name))
            return property;
    }
    throw ReportError(QStringLiteral("Unknown component property \"%1\"").arg(key));
}

// The names come in the order of the table.
template<typename E, std::size_t N>
QStringList namesOf(const NameTable<E, N> &table)
{
    QStringList names;
    for (const auto &entry : table)
        names.append(QString::fromLatin1(entry.second));
    return names;
}

} // namespace

// The value is given even when it equals the default, unlike in a saved template.
QJsonValue TemplateFormat::componentProperty(const Component &component, const QString &key)
{
    return propertyByKey(key).get(component);
}

// The value goes through the same setter as in loading, so a bad colour or enumeration name throws
// ReportError and leaves the component unchanged.
void TemplateFormat::setComponentProperty(Component &component, const QString &key, const QJsonValue &value)
{
    propertyByKey(key).set(component, value);
}

// An empty list means that the key has no fixed set of names.
QStringList TemplateFormat::enumerationNames(const QString &key)
{
    // These keys repeat those of the PS_ENUM entries in the property table; a new entry of that
    // kind needs a line here as well.
    const std::pair<const char *, QStringList> lists[] = {
        {"alignment", namesOf(alignmentNames)}, {"variable", namesOf(variableNames)}, {"calc", namesOf(calcNames)},
        {"lineSide", namesOf(lineNames)}, {"shape", namesOf(shapeNames)},
    };
    for (const auto &[name, names] : lists) {
        if (key == QLatin1String(name))
            return names;
    }
    return {};
}

// load refuses a text with a different tag, so changing it would shut out every template saved so
// far.
QString TemplateFormat::formatTag()
{
    return QStringLiteral("PeplarSafrin.ReportTemplate");
}

QByteArray TemplateFormat::save(const Report &report)
{
    QJsonObject bands;
    for (const NamedBand &entry : namedBands)
        bands.insert(QLatin1String(entry.key), bandToJson(report.*entry.band));
    // Groups go into an array because their order has to survive; the keys of a JSON object would
    // come out sorted.
    QJsonArray groups;
    for (const auto &group : report.groups()) {
        groups.append(QJsonObject{
            {"name", group->name},
            {"breakPipeline", group->breakPipeline},
            {"breakField", group->breakField},
            {"newPage", group->newPage},
            {"header", bandToJson(group->header)},
            {"footer", bandToJson(group->footer)},
        });
    }
    QJsonArray views;
    for (const DataView &view : report.dataViews)
        views.append(QJsonObject{{"name", view.name}, {"pipeline", view.pipeline}, {"database", view.databaseName}, {"sql", view.sql}});
    QJsonArray criteria;
    // Criteria that are switched off are written too, with their value, so switching one on again
    // after loading brings its value back.
    for (const SearchCriterion &criterion : report.criteria) {
        criteria.append(QJsonObject{
            {"pipeline", criterion.pipeline},
            {"field", criterion.field},
            {"operator", searchOperatorName(criterion.op)},
            {"value", criterion.value},
            {"mandatory", criterion.mandatory},
            {"showAllValues", criterion.showAllValues},
        });
    }
    // The version is the current one, even for a report that was loaded from a template of an
    // earlier version.
    QJsonObject root{
        {"format", formatTag()},
        {"version", currentVersion},
        {"name", report.name},
        {"documentName", report.documentName},
        {"page", pageToJson(report.page)},
        {"masterPipeline", report.masterPipeline},
        {"deviceType", report.deviceType},
        {"outputFileName", report.outputFileName},
        {"showPrintDialog", report.showPrintDialog},
        {"noDataMessage", report.noDataMessage},
        {"events", QJsonObject{{"beforePrint", report.beforePrintHandler},
                               {"afterPrint", report.afterPrintHandler},
                               {"loadEnd", report.loadEndHandler}}},
        {"dataViews", views},
        {"criteria", criteria},
        {"bands", bands},
        {"groups", groups},
    };
    // Written only when on, so that the templates made before it stay the same text.
    if (report.pdfRichTextAsImage)
        root.insert(QStringLiteral("pdfRichTextAsImage"), true);
    // Sorted keys and fixed indentation give the same text for the same report, so two saved
    // templates can be compared line by line.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void TemplateFormat::load(Report &report, const QByteArray &text, const QString &sourceName)
{
    // Names the origin in the messages below: the quoted file name, or "the template" for a text
    // that came without one.
    const QString source = sourceName.isEmpty() ? QStringLiteral("the template") : QStringLiteral("\"%1\"").arg(sourceName);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    // Valid JSON whose top level is an array is refused here as well, since the root has to be an
    // object.
    if (document.isNull() || !document.isObject())
        throw ReportError(QStringLiteral("%1 is not a report template: %2").arg(source, parseError.errorString()));
    const QJsonObject root = document.object();
    // The tag is tested before the version, so a JSON file of another kind is reported as no
    // template and not as a template of a wrong version.
    if (root.value("format").toString() != formatTag())
        throw ReportError(QStringLiteral("%1 is not a report template").arg(source));
    // A missing version, or one that is not a whole number, reads as 0 and falls below the lowest
    // version accepted.
    const int version = root.value("version").toInt();
    if (version < 1 || version > currentVersion)
        throw ReportError(QStringLiteral("%1 has template version %2; this program reads versions 1 to %3")
                              .arg(source).arg(version).arg(currentVersion));

    // Everything is read into a scratch report first, so a faulty template changes nothing.
    Report scratch;
    // The helpers throw without knowing where the text came from; the handler at the end adds the
    // source to their message.
    try {
        scratch.name = root.value("name").toString();
        // Where a fallback is passed, a missing key keeps what a new Report has; the others become
        // empty.
        scratch.documentName = root.value("documentName").toString(scratch.documentName);
        scratch.page = pageFromJson(root.value("page").toObject());
        scratch.masterPipeline = root.value("masterPipeline").toString(scratch.masterPipeline);
        scratch.deviceType = root.value("deviceType").toString(scratch.deviceType);
        scratch.outputFileName = root.value("outputFileName").toString();
        // A missing key means that the dialog is shown.
        scratch.showPrintDialog = root.value("showPrintDialog").toBool(true);
        // save leaves this key out when the setting is off, so its absence has to mean false.
        scratch.pdfRichTextAsImage = root.value("pdfRichTextAsImage").toBool(false);
        scratch.noDataMessage = root.value("noDataMessage").toString(scratch.noDataMessage);
        const QJsonObject events = root.value("events").toObject();
        scratch.beforePrintHandler = events.value("beforePrint").toString();
        scratch.afterPrintHandler = events.value("afterPrint").toString();
        scratch.loadEndHandler = events.value("loadEnd").toString();
        // A missing list reads as an empty array, so the loop does not run and the report ends up
        // without data views. The same holds for criteria and groups.
        for (const QJsonValue &value : root.value("dataViews").toArray()) {
            const QJsonObject view = value.toObject();
            scratch.dataViews.append(DataView{view.value("name").toString(), view.value("pipeline").toString(),
                                              view.value("database").toString(), view.value("sql").toString()});
        }
        for (const QJsonValue &value : root.value("criteria").toArray()) {
            const QJsonObject object = value.toObject();
            SearchCriterion criterion;
            criterion.pipeline = object.value("pipeline").toString();
            criterion.field = object.value("field").toString();
            // An unknown operator stops the loading. Keeping the default Equal instead would
            // quietly change which rows the report prints.
            if (!searchOperatorFromName(object.value("operator").toString(), &criterion.op))
                throw ReportError(QStringLiteral("Unknown search operator \"%1\"").arg(object.value("operator").toString()));
            criterion.value = object.value("value").toString();
            criterion.mandatory = object.value("mandatory").toBool();
            criterion.showAllValues = object.value("showAllValues").toBool();
            scratch.criteria.append(criterion);
        }
        const QJsonObject bands = root.value("bands").toObject();
        for (const NamedBand &entry : namedBands) {
            // A band missing from the template keeps what a new Report gives it. Without this test
            // bandFromJson would get an empty object and clear the band.
            if (bands.contains(QLatin1String(entry.key)))
                bandFromJson(scratch.*entry.band, bands.value(QLatin1String(entry.key)).toObject());
        }
        for (const QJsonValue &value : root.value("groups").toArray()) {
            const QJsonObject object = value.toObject();
            // The groups are added in the order of the array, which is the order in which save
            // wrote them.
            Group *group = scratch.addGroup(object.value("name").toString());
            group->breakPipeline = object.value("breakPipeline").toString();
            group->breakField = object.value("breakField").toString();
            group->newPage = object.value("newPage").toBool();
            // Unlike the fixed bands above, a missing header or footer is read as an empty object
            // and so ends up without components.
            bandFromJson(group->header, object.value("header").toObject());
            bandFromJson(group->footer, object.value("footer").toObject());
        }
    } catch (const ReportError &error) {
        // The target report has not been touched yet, so the caller still has its old contents.
        throw ReportError(QStringLiteral("%1 cannot be read: %2").arg(source, error.message()));
    }

    // From here on the target changes. Each field is copied by name, so a new field of Report
    // needs a line here as well as in save and in the reading above; without it the loaded value
    // would be dropped together with the scratch report.
    report.name = scratch.name;
    report.documentName = scratch.documentName;
    report.page = scratch.page;
    report.masterPipeline = scratch.masterPipeline;
    report.deviceType = scratch.deviceType;
    report.outputFileName = scratch.outputFileName;
    report.showPrintDialog = scratch.showPrintDialog;
    report.pdfRichTextAsImage = scratch.pdfRichTextAsImage;
    report.noDataMessage = scratch.noDataMessage;
    report.beforePrintHandler = scratch.beforePrintHandler;
    report.afterPrintHandler = scratch.afterPrintHandler;
    report.loadEndHandler = scratch.loadEndHandler;
    report.dataViews = scratch.dataViews;
    report.criteria = scratch.criteria;
    for (const NamedBand &entry : namedBands) {
        Band &target = report.*entry.band;
        Band &from = scratch.*entry.band;
        // The target may still hold the components of an earlier template, which would otherwise
        // stay beside the new ones.
        target.clear();
        target.height = from.height;
        target.visible = from.visible;
        target.dynamicHeight = from.dynamicHeight;
        // The target gets copies of its own, because the scratch report owns its components and
        // takes them along when it goes out of scope.
        for (const auto &component : from.components())
            target.add(std::make_unique<Component>(*component));
    }
    // addGroup would otherwise add the loaded groups to those the report already has.
    report.clearGroups();
    for (const auto &group : scratch.groups()) {
        Group *copy = report.addGroup(group->name);
        copy->breakPipeline = group->breakPipeline;
        copy->breakField = group->breakField;
        copy->newPage = group->newPage;
        // Header and footer are copied by the same steps, each pair holding target and source. The
        // target bands need no clearing of old template contents, as their group has just been
        // created.
        for (auto [to, from] : {std::pair{&copy->header, &group->header}, std::pair{&copy->footer, &group->footer}}) {
            to->height = from->height;
            to->visible = from->visible;
            to->dynamicHeight = from->dynamicHeight;
            for (const auto &component : from->components())
                to->add(std::make_unique<Component>(*component));
        }
    }
    // Comes last so that whoever handles the event sees the complete report. A load that fails has
    // thrown before this point and does not fire it.
    report.fireLoadEnd();
}

} // namespace ReportEngine
