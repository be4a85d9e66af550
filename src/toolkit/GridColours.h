#pragma once

#include <QColor>
#include <QString>
#include <array>

namespace Toolkit {

// The program-wide colours of lists and edit controls, read from the option "colourValues"
// (section "OptionsCustom"): a ',' list of up to eight colour texts in the order of Slot.
struct GridColours
{
    enum Slot {
        GridHighlight,
        GridRow1,
        GridRow2,
        GridRowSelected,
        Error,
        Disabled,
        Shared,
        ReportRow,
        SlotCount
    };

    std::array<QColor, SlotCount> colours = defaults();
    // Always 187, 187, 187: the headers of the tree views of the alert, graph and report screens.
    QColor fixedGrey{187, 187, 187};

    QColor gridHighlight() const { return colours[GridHighlight]; }
    QColor gridRow1() const { return colours[GridRow1]; }
    QColor gridRow2() const { return colours[GridRow2]; }
    QColor gridRowSelected() const { return colours[GridRowSelected]; }
    QColor error() const { return colours[Error]; }
    QColor disabled() const { return colours[Disabled]; }
    QColor shared() const { return colours[Shared]; }
    QColor reportRow() const { return colours[ReportRow]; }

    static std::array<QColor, SlotCount> defaults();
    // The caption the options screen shows for a slot.
    static QString caption(Slot slot);

    // Fills the colours from the option text. Reset or an empty text gives the defaults. An
    // unreadable text in positions 1 to 7 throws Engine::ConversionError, the colours before it
    // already set; position 8 falls back to its default.
    void load(const QString &colourValues, bool reset = false);
    // The option text of the current colours.
    QString toText() const;

    // Background of a list row that is neither selected nor focused: alternate rows by index
    // when all records are loaded, by record number (odd: row 2 colour) when they are not.
    QColor alternateRow(int row, bool allRecordsLoaded) const;

    // The installation's colours.
    static GridColours &instance();
};

// The class library's colour texts: names such as "clRed" or "clWindow", decimal numbers and
// "$00BBGGRR" hexadecimal, the number holding blue, green, red from the high byte down.
QColor colourFromText(const QString &text, bool *ok = nullptr);
QString colourToText(const QColor &colour);

} // namespace Toolkit
