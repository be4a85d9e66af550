#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reading back the files the program writes, through Debian's tools (unzip, poppler-utils).
namespace OutputFiles {

// The program's standard output; empty when it failed or took longer than 30 seconds.
QString run(const QString &program, const QStringList &arguments);
// One member of a zip archive (a workbook's sheet, say).
QByteArray unzipEntry(const QString &zip, const QString &entry);
// The cells of a workbook's first sheet, one a line: reference, type (s text, n number, b Boolean)
// and value.
QByteArray sheetCells(const QString &xlsx);
// The text of a PDF file.
QString pdfText(const QString &pdf);

} // namespace OutputFiles
