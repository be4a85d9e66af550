/*
 * Picks a help file by context number and separately keeps the path of the file in use; picking
 * one does not change the other.
 */
#include "HelpService.h"

#include <limits>

namespace {

QString &helpFile()
{
    static QString file;
    return file;
}

// Context ranges and their files, first match wins.
struct HelpRange
{
    int first;
    int last;
    const char *file;
};
constexpr HelpRange ranges[] = {
    {std::numeric_limits<int>::min(), 99999, "Main.hlp"},
    {100000, 999999, "HR.hlp"},
};

} // namespace

namespace HelpService {

QString DetermineHelpFile(int context, const QString &helpFolder, const QString &current)
{
    // Both bounds are inclusive and negative contexts fall in the first range; 1000000 matches
    // none and returns current.
    for (const HelpRange &range : ranges)
        if (context >= range.first && context <= range.last)
            return helpFolder + QLatin1Char('/') + QLatin1String(range.file);
    return current;
}

QString currentHelpFile()
{
    return helpFile();
}

void setCurrentHelpFile(const QString &file)
{
    helpFile() = file;
}

} // namespace HelpService
