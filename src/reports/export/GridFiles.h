#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A grid's visible columns and rows as display texts, and the files the grid export writes of
// them. Widget-free. Each writer writes the whole file or throws Engine::EngineError naming it.
namespace GridExport {

struct GridTable
{
    QStringList captions; // in grid order
    QStringList fields;   // the columns' field names, for the XML element names
    QList<QStringList> rows;
};

// An HTML table with a header row of the captions.
void writeHtml(const GridTable &grid, const QString &fileName);
// <grid><row><Field>text</Field>...</row>...</grid>; a field name that is no XML name gets its
// other characters as '_' (and a leading '_' where it starts with no letter).
void writeXml(const GridTable &grid, const QString &fileName);
// One sheet: the captions, then the rows, as texts.
void writeXlsx(const GridTable &grid, const QString &fileName);
// The captions joined by tabs, an empty line, then per row each value followed by "^", tabs
// between; CR LF line ends; UTF-8.
void writeText(const GridTable &grid, const QString &fileName);

// The export formats in the order they are written: extension and writer.
struct Format
{
    const char *extension;
    void (*write)(const GridTable &, const QString &);
};
enum FormatIndex { Html = 0, Xml, Excel, Text, FormatCount };
const Format &format(int index);

// The XML element name of a field.
QString xmlName(const QString &field);

} // namespace GridExport
