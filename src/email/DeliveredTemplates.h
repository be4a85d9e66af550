#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Engine {
class Database;
}

// The merge templates the program delivers for its standard alerts, kept as program resources in
// the report engine's template format, each with the report-library folder of its alerts.
namespace DeliveredTemplates {

struct Item
{
    int folder;
    const char *name;
    const char *resource;
};

const QList<Item> &items();
// The template text of an item; throws ReportError when the resource is missing.
QByteArray text(const Item &item);
// Stores every delivered template in the report library of the database (rbItem), replacing the
// template of an item with the same folder and name; the first-time set-up and the upgrade call it.
void Load(Engine::Database *reportLibrary);

} // namespace DeliveredTemplates
