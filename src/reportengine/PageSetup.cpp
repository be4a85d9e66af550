/*
 * Looks up paper sizes by name and works out the page and printable sizes from paper, orientation
 * and margins, all in millimetres.
 */
#include "PageSetup.h"

#include <array>

namespace ReportEngine {

namespace {

struct Paper
{
    const char *name;
    double width;
    double height;
};

// Sizes are portrait, since pageSize() does the swap for landscape.
constexpr std::array<Paper, 7> papers{{
    {"A4", 210.0, 297.0},
    {"Letter", 215.9, 279.4},
    {"Legal", 215.9, 355.6},
    {"A3", 297.0, 420.0},
    {"A5", 148.0, 210.0},
    {"Executive", 184.15, 266.7},
    {"B5", 176.0, 250.0},
}};

} // namespace

QSizeF PageSetup::pageSize() const
{
    return orientation == Orientation::Portrait ? paperSize : paperSize.transposed();
}

// Margins belong to the page as printed and do not turn with it: A4 with the default margins
// leaves 197.3 mm in portrait and 284.3 mm in landscape.
double PageSetup::printableWidth() const
{
    return pageSize().width() - margins.left() - margins.right();
}

double PageSetup::printableHeight() const
{
    return pageSize().height() - margins.top() - margins.bottom();
}

// Case is ignored but the table's spelling is stored; an unknown name changes nothing.
bool PageSetup::setPaper(const QString &name)
{
    for (const Paper &paper : papers) {
        if (name.compare(QLatin1String(paper.name), Qt::CaseInsensitive) == 0) {
            paperName = QString::fromLatin1(paper.name);
            paperSize = QSizeF(paper.width, paper.height);
            return true;
        }
    }
    return false;
}

QStringList PageSetup::paperNames()
{
    QStringList names;
    for (const Paper &paper : papers)
        names << QString::fromLatin1(paper.name);
    return names;
}

} // namespace ReportEngine
