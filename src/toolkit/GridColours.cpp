/*
 * Holds the shared colours of lists and edit controls and converts them to and from the option
 * text. load splits the text at commas and passes the parts through colourFromText; toText goes
 * the other way through colourToText. Both converters use numbers with red in the low byte, which
 * fromNumber and toNumber unpack and pack. Callers share the object from instance, which has the
 * default colours until load changes them.
 */
#include "GridColours.h"

#include "engine/Errors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStringList>

namespace Toolkit {

namespace {

// colourToText searches the table from the top, so the first of two names with one value is
// written: clLtGray is read as 0xC0C0C0 and comes back as clSilver.
struct NamedColour
{
    const char *name;
    unsigned value; // 0x00BBGGRR, as the class library numbers colours
};

// The fixed colours of the class library.
const NamedColour NamedColours[] = {
    {"clBlack", 0x000000},    {"clMaroon", 0x000080},    {"clGreen", 0x008000},
    {"clOlive", 0x008080},    {"clNavy", 0x800000},      {"clPurple", 0x800080},
    {"clTeal", 0x808000},     {"clGray", 0x808080},      {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},      {"clLime", 0x00FF00},      {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},     {"clFuchsia", 0xFF00FF},   {"clAqua", 0xFFFF00},
    {"clLtGray", 0xC0C0C0},   {"clDkGray", 0x808080},    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
};

struct SystemColour
{
    const char *name;
    QPalette::ColorRole role;
};

// System colours follow the desktop's palette.
const SystemColour SystemColours[] = {
    {"clWindow", QPalette::Base},         {"clWindowText", QPalette::Text},
    {"clBtnFace", QPalette::Button},      {"clBtnText", QPalette::ButtonText},
    {"clHighlight", QPalette::Highlight}, {"clHighlightText", QPalette::HighlightedText},
    {"clInfoBk", QPalette::ToolTipBase},  {"clInfoText", QPalette::ToolTipText},
};

// Red is the low byte: 0x000080 gives red 128, green 0 and blue 0. QColor's own rgb value has blue
// there, so the two kinds of number must not be exchanged.
QColor fromNumber(unsigned value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

unsigned toNumber(const QColor &colour)
{
    return unsigned(colour.red()) | unsigned(colour.green()) << 8 | unsigned(colour.blue()) << 16;
}

// Indexed by Slot, so the order must follow the enum. A slot added there without a text here would
// leave a null pointer.
const char *const Captions[GridColours::SlotCount] = {
    "Grid Highlight", "Grid Row 1", "Grid Row 2", "Grid Row Selected",
    "Error", "Field Disabled", "Field Shared", "Report Alternate Row ",
};

} // namespace

// Names are tried before numbers, ignoring case and outer blanks. "$0000FF", "0x0000FF" and "255"
// all give pure red. On failure the result is an invalid QColor.
QColor colourFromText(const QString &text, bool *ok)
{
    const QString trimmed = text.trimmed();
    if (ok)
        *ok = true;
    for (const NamedColour &named : NamedColours) {
        if (trimmed.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return fromNumber(named.value);
    }
    for (const SystemColour &system : SystemColours) {
        if (trimmed.compare(QLatin1String(system.name), Qt::CaseInsensitive) == 0)
            return QGuiApplication::palette().color(system.role);
    }
    bool converted = false;
    qint64 number = 0;
    if (trimmed.startsWith(QLatin1Char('$')))
        number = trimmed.mid(1).toLongLong(&converted, 16);
    else if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = trimmed.mid(2).toLongLong(&converted, 16);
    else
        number = trimmed.toLongLong(&converted, 10);
    if (converted && number >= 0 && number <= 0xFFFFFF)
        return fromNumber(unsigned(number));
    if (ok)
        *ok = false;
    return {};
}

// System names are not written back: clWindow became a palette colour when it was read, and leaves
// as a fixed name or a number.
QString colourToText(const QColor &colour)
{
    const unsigned value = toNumber(colour);
    for (const NamedColour &named : NamedColours) {
        if (named.value == value)
            return QLatin1String(named.name);
    }
    // Eight digits padded with zeros: red 193, green 163, blue 163 gives "$00A3A3C1".
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

std::array<QColor, GridColours::SlotCount> GridColours::defaults()
{
    return {QColor(193, 163, 163), QColor(230, 230, 230), QColor(255, 255, 255), QColor(237, 211, 211),
            QColor(239, 147, 147), QColor(255, 244, 244), QColor(255, 255, 228), QColor(187, 187, 187)};
}

QString GridColours::caption(Slot slot)
{
    return QLatin1String(Captions[slot]);
}

void GridColours::load(const QString &colourValues, bool reset)
{
    fixedGrey = QColor(187, 187, 187);
    if (reset || colourValues.trimmed().isEmpty()) {
        colours = defaults();
        return;
    }
    const QStringList texts = colourValues.split(QLatin1Char(','));
    // value gives an empty text past the end of the list, and an empty text is no colour. A list
    // with fewer than seven entries therefore throws at the first missing position.
    for (int slot = GridHighlight; slot < ReportRow; ++slot) {
        bool ok = false;
        const QColor colour = colourFromText(texts.value(slot), &ok);
        if (!ok)
            throw Engine::ConversionError(QStringLiteral("'%1' is not a valid colour (colourValues, position %2)")
                                              .arg(texts.value(slot)).arg(slot + 1));
        colours[slot] = colour;
    }
    bool ok = false;
    const QColor reportRow = colourFromText(texts.value(ReportRow), &ok);
    colours[ReportRow] = ok ? reportRow : defaults()[ReportRow];
}

QString GridColours::toText() const
{
    QStringList texts;
    for (const QColor &colour : colours)
        texts << colourToText(colour);
    return texts.join(QLatin1Char(','));
}

// The two countings start with opposite colours: row 0 takes gridRow1 when all records are loaded,
// but as record number 1, which is odd, it takes gridRow2 when they are not.
QColor GridColours::alternateRow(int row, bool allRecordsLoaded) const
{
    if (allRecordsLoaded)
        return row % 2 == 0 ? gridRow1() : gridRow2();
    const int recordNumber = row + 1;
    return recordNumber % 2 == 1 ? gridRow2() : gridRow1();
}

// Created on first use and returned by reference, so a load through it is seen by every later
// reader.
GridColours &GridColours::instance()
{
    static GridColours colours;
    return colours;
}

} // namespace Toolkit
