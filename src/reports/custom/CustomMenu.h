#pragma once

#include <memory>

namespace Engine {
class Database;
class DataSet;
} // namespace Engine
namespace ReportLibrary {
struct LibraryUser;
}

// The custom reports of the main window's Reports menu: only items in folders the user sees, by
// the report library's own folder rule.
namespace CustomReports {

// The menu's items (ItemId, Name, CustomDesc, MenuCategory) in the folders the user sees, by
// description, opened.
std::unique_ptr<Engine::DataSet> CustomMenuItems(Engine::Database &database, const ReportLibrary::LibraryUser &user);

// The menu's items for the logged-in user on the report session's database; none without one.
std::unique_ptr<Engine::DataSet> CustomMenuQuery();

} // namespace CustomReports
