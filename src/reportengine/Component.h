#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

namespace ReportEngine {

class PrintContext;

// The kinds of things a band holds. The numbers are stored in templates by name, never by value.
enum class ComponentKind {
    Label,          // fixed text
    SystemVariable, // print date, page number, page count, "Page N of M"...
    Line,
    Shape,
    Image,          // a picture kept in the template
    Memo,           // fixed lines of text, stretching
    Variable,       // a report-language expression
    DBText,
    DBMemo,
    DBCheckBox,
    DBImage,
    DBRichText,
    DBCalc,
};

enum class SystemVariableKind { PrintDate, PrintTime, PrintDateTime, PageNumber, PageCount, PageNOfM, DocumentName };
enum class CalcKind { Sum, Count, Minimum, Maximum, Average };
enum class ShapeKind { Rectangle, RoundRectangle, Ellipse };
enum class LineSide { Top, Bottom, Left, Right };
enum class TextAlignment { Left, Right, Centre };

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    QFont toFont() const;
    // The family with only letters, digits, blanks and hyphens, for writing into other formats
    // (a name from a template must not break out of a style attribute or a font table).
    QString plainFamily() const;
    bool operator==(const FontSpec &) const = default;
};

// One element of a band, positioned in millimetres from the band's top left. Every kind shares
// this one property set; the layout reads only the properties of its kind, and the designer
// edits them as plain properties.
class Component
{
public:
    Component(ComponentKind kind, const QString &name);

    ComponentKind kind() const { return m_kind; }
    bool isDataAware() const;
    // Components whose height follows their content.
    bool canStretch() const;

    QString name;
    QRectF rect;            // mm, relative to the band
    bool visible = true;
    FontSpec font;
    TextAlignment alignment = TextAlignment::Left;
    bool wordWrap = false;
    bool stretch = false;   // grow with the content (memo, rich text, word-wrapped text)
    bool transparent = true;
    QColor background = Qt::white;

    // Text devices take the components marked to be saved, ordered by saveOrder within a line.
    bool save = false;
    int saveOrder = 0;

    // Label text, memo lines (one per line), or the expression of a Variable.
    QString text;

    // Data components.
    QString pipeline;       // empty: the report's master pipeline
    QString field;
    QString displayFormat;
    bool blankWhenZero = false;

    SystemVariableKind variable = SystemVariableKind::PrintDate;

    CalcKind calc = CalcKind::Sum;
    QString resetGroup;     // name of the group that resets the total; empty: the whole report

    // Lines and shapes.
    LineSide lineSide = LineSide::Top;
    double penWidth = 0.75; // points
    QColor penColor = Qt::black;
    bool noPen = false;
    ShapeKind shape = ShapeKind::Rectangle;
    QColor brushColor = Qt::white;
    bool stretchWithBand = false;

    // Pictures.
    QByteArray picture;     // Image: the encoded picture (PNG, JPEG)
    bool keepAspect = true;
    bool stretchPicture = true;

    // Check box: the texts that count as checked, besides a true Boolean.
    QString checkedValue;

    // The per-record print event: the handler's name as the template stores it (the host binds
    // it), and the bound code. The handler may change any property for the record being printed.
    QString onPrintHandler;
    std::function<void(Component &, const PrintContext &)> onPrint;

private:
    ComponentKind m_kind;
};

QString componentKindName(ComponentKind kind);
bool componentKindFromName(const QString &name, ComponentKind *kind);

} // namespace ReportEngine
