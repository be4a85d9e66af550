#pragma once

#include <QSet>
#include <QString>

#include <memory>

namespace Engine {
class Database;
class DataSet;
} // namespace Engine

// The custom reports of the main window's Reports menu: only items in folders the user sees.
namespace CustomReports {

// The folders of the library the user sees: the root folders "Common", e-mail and integrated
// ones, the user's own "(User)" folder and his group's "(Group)" folder, and everything below them.
QSet<qint64> VisibleFolderIds(Engine::Database &database, const QString &userCode, const QString &groupName);

// The menu's items (ItemId, Name, CustomDesc, MenuCategory) by description, opened; none without a
// database.
std::unique_ptr<Engine::DataSet> CustomMenuQuery();

} // namespace CustomReports
