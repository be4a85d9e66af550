/*
 * Maps export type numbers to menu captions, file extensions and output devices through one
 * constant table, and helps build the name and directory of the file. The table lives as long as
 * the program, so the span and the pointers given out stay valid.
 */
#include "ExportTypes.h"

namespace CustomReports {

namespace {

// Excel is written as a workbook of today's format, the Word document as rich text and the old
// metafile picture as SVG.
const ExportType types[] = {
    {101, 1, "Text", "Text", "txt", "TextFile", true},
    {102, 2, "Pdf", "PDF", "pdf", "PDFFile", true},
    {103, 3, "Excel", "Excel", "xlsx", "ExcelFile", true},
    {104, 4, "Word", "Word", "doc", "RTFFile", true},
    {105, 5, "Html", "HTML", "html", "HTMLFile", false},
    {106, 6, "XHtml", "XHTML", "xml", "XHTMLFile", false},
    {107, 7, "Bmp", "Bmp", "bmp", "GraphicFile", false},
    {108, 8, "Jpeg", "Jpeg", "jpg", "GraphicFile", false},
    {109, 9, "Tiff", "Tiff", "tiff", "GraphicFile", true},
    {110, 10, "Wmf", "WMF", "svg", "GraphicFile", false},
    {111, 11, "Prn", "Print", "prn", "PrinterFile", true},
};

} // namespace

std::span<const ExportType> exportTypes()
{
    return types;
}

const ExportType *exportType(int type)
{
    for (const ExportType &t : types)
        if (t.type == type)
            return &t;
    return nullptr;
}

QString withExtension(const QString &fileName, const QString &extension)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Comparing the part after the last dot means "sales.PDF" stays as it is for pdf, while
    // "sales.v2" becomes "sales.v2.pdf".
    if (dot >= 0 && fileName.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + u'.' + extension;
}

QString withoutTrailingSeparator(const QString &directory)
{
    // One separator is removed, so "out//" becomes "out/".
    if (directory.endsWith(u'/') || directory.endsWith(u'\\'))
        return directory.chopped(1);
    return directory;
}

} // namespace CustomReports
