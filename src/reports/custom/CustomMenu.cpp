/*
 * Lists the custom reports for the menu by querying rbItem for the items in the folders that the
 * library service returns for the user; CustomMenuQuery runs the same query with the report
 * session's database and the current user filled in.
 */
#include "CustomMenu.h"

#include "CustomReportRun.h"

#include "engine/Query.h"
#include "reports/library/LibraryService.h"

#include <QStringList>

namespace CustomReports {

std::unique_ptr<Engine::DataSet> CustomMenuItems(Engine::Database &database, const ReportLibrary::LibraryUser &user)
{
    // Folder ids are the library's own numbers, never outside input.
    QStringList ids{QStringLiteral("-1")};
    // The -1 already in the list keeps "in (...)" valid for a user without folders; folders 3 and
    // 7 give "-1, 3, 7".
    for (const ReportLibrary::Folder &folder : ReportLibrary::LibraryService(&database, user).folders())
        ids << QString::number(folder.id);
    auto query = std::make_unique<Engine::Query>();
    query->setDatabase(&database);
    query->setSql(QStringLiteral("select i.ItemId, i.Name, i.CustomDesc, i.MenuCategory from rbItem i where "
                                 "(i.CustomDesc is not null) and (i.MenuCategory is not null) and (i.FolderId in (%1)) "
                                 "order by i.CustomDesc")
                      .arg(ids.join(QLatin1String(", "))));
    query->open();
    return query;
}

std::unique_ptr<Engine::DataSet> CustomMenuQuery()
{
    Engine::Database *database = ReportDatabase();
    if (!database)
        return nullptr;
    return CustomMenuItems(*database, ReportLibrary::LibraryUser::current());
}

} // namespace CustomReports
