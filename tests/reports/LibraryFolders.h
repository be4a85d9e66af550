#pragma once

#include "reports/library/LibraryService.h"

// The id of the library's folder of that name; 0 when there is none.
inline int folderIdOf(const ReportLibrary::LibraryService &library, const QString &name)
{
    for (const ReportLibrary::Folder &f : library.folders())
        if (f.name == name)
            return f.id;
    return 0;
}
