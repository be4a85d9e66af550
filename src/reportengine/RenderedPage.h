#pragma once

#include "Band.h"
#include "Component.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ReportEngine {

enum class DrawKind { Text, Line, Rectangle, RoundRectangle, Ellipse, Image, RichText, CheckBox };

// One thing to draw on a laid-out page, in millimetres from the page's top left. Devices that
// paint use the geometry; devices that write text use the text, its raw value and its place in
// the text lines (line, then save order).
struct DrawCommand
{
    DrawKind kind = DrawKind::Text;
    QRectF rect;
    QString component;
    BandKind band = BandKind::Detail;

    // Text, rich text and check boxes.
    QString text;           // as displayed (rich text: its plain text)
    QString richHtml;       // rich text for painting
    QVariant value;         // the raw value behind a data text (numbers stay numbers)
    QString displayFormat;
    FontSpec font;
    TextAlignment alignment = TextAlignment::Left;
    bool wordWrap = false;
    bool transparent = true;
    QColor background = Qt::white;
    bool checked = false;

    // Lines and shapes.
    double penWidth = 0.75; // points
    QColor penColor = Qt::black;
    bool noPen = false;
    QColor brushColor = Qt::white;

    // Pictures.
    QImage image;
    bool keepAspect = true;
    bool stretchPicture = true;

    // Text devices.
    bool save = false;
    int saveOrder = 0;
    int line = 0;           // text line: one per printed band

    // Set while the text waits for the page count (filled by the second pass).
    bool pendingPageCount = false;
    SystemVariableKind variable = SystemVariableKind::PageCount;
    int pageNumber = 0;
};

struct RenderedPage
{
    int number = 0;
    QList<DrawCommand> commands;
};

// The cached pages of one run; every device works from these.
struct RenderedReport
{
    QString documentName;
    QSizeF pageSize;        // mm
    QList<RenderedPage> pages;
    bool noData = false;
    bool pdfRichTextAsImage = false;
    int recordCount = 0;

    int pageCount() const { return int(pages.size()); }
};

} // namespace ReportEngine
