#pragma once

#include <QByteArray>
#include <QString>

namespace Engine {
class Database;
}

namespace ReportEngine {

class Report;

// Templates in the report library table rbItem (one row per item: folder, name, item type 1 for
// a report, the template text in the Template blob, its size and the time of the last save).
// Names are matched without regard to case, as the library's index does.
class TemplateStore
{
public:
    static constexpr int reportItemType = 1;
    static QString tableName() { return QStringLiteral("rbItem"); }

    explicit TemplateStore(Engine::Database *database);

    bool exists(const QString &name, int folderId) const;
    // The folder of the first report item of that name, or -1. Items in the recycle bin (-2)
    // are not found.
    int folderOf(const QString &name) const;
    // Throws ReportError when the item does not exist or its template does not read.
    void load(Report &report, const QString &name, int folderId) const;
    // The item's template text as stored; a null array when there is no such item.
    QByteArray text(const QString &name, int folderId) const;
    // Inserts the item or replaces its template.
    void save(const Report &report, const QString &name, int folderId) const;

private:
    Engine::Database *m_database;
};

} // namespace ReportEngine
