#pragma once

#include <QString>

#include <span>

// The export files a custom report writes, as one table, and the export options' file-name rule.
namespace CustomReports {

struct ExportType
{
    int tag;            // the menu item's tag
    int type;           // 1 to 11
    const char *item;   // the menu item's caption
    const char *label;  // the options dialog's "&Export to " label
    const char *extension;
    const char *device; // the report engine's device name
    bool displayOffered; // "Display Once Created?" shown
};

std::span<const ExportType> exportTypes();
// None for a type outside 1 to 11.
const ExportType *exportType(int type);

// The file name with "." and the extension appended unless its last "."-separated part already
// is the extension, in any case.
QString withExtension(const QString &fileName, const QString &extension);
// The directory without one trailing "/" or "\".
QString withoutTrailingSeparator(const QString &directory);

} // namespace CustomReports
