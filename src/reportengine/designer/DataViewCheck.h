#pragma once

#include <QString>
#include <QStringList>

namespace Engine {
class Database;
}

namespace ReportEngine {

struct DataView;

// Opens one data view on its own to list its fields; a view whose SQL fails gives the engine's
// error, named after the view, and no fields.
struct DataViewCheck
{
    QStringList fields;
    QString error;

    bool ok() const { return error.isEmpty(); }
    static DataViewCheck run(const DataView &view, Engine::Database *database);
};

} // namespace ReportEngine
