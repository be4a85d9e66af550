#pragma once

#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace ReportEngine {

enum class Orientation { Portrait, Landscape };

// Paper, orientation, margins and printer of a report. Sizes in millimetres.
struct PageSetup
{
    QString paperName = QStringLiteral("A4");
    QSizeF paperSize{210.0, 297.0}; // portrait width and height
    Orientation orientation = Orientation::Portrait;
    QMarginsF margins{6.35, 6.35, 6.35, 6.35};
    QString printerName = QStringLiteral("Default");

    // The page as printed: width and height swapped for landscape.
    QSizeF pageSize() const;
    double printableWidth() const;
    double printableHeight() const;

    // Sets paperName and paperSize from a known paper ("A4", "Letter", "Legal", "A3", "A5",
    // "Executive", "B5"); false for a name the engine does not know.
    bool setPaper(const QString &name);
    static QStringList paperNames();
};

} // namespace ReportEngine
