#pragma once

#include <QHash>
#include <QString>

namespace Engine {
class DataSet;
}
class TtvnDBISAMTable;

// The fields the data modules give their table cursors before anything opens: the stored
// columns and the catalogue's '@' fields, so that field events bind first. A second cursor on the
// same file takes the first one's fields instead of describing the file again.
class PreparedFields
{
public:
    // Gives a table without fields its file's fields. Returns false, adding nothing, when the
    // file is not there (the table then fails when it is opened).
    bool prepare(TtvnDBISAMTable &table);

    // The stored and '@' fields of source, made again on target (which has none of them yet).
    static void copy(const Engine::DataSet &source, Engine::DataSet &target);

private:
    QHash<QString, const TtvnDBISAMTable *> m_described; // by database and file, upper case
};
