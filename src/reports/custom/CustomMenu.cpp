#include "CustomMenu.h"

#include "CustomReportRun.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Query.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"

#include <QHash>

namespace CustomReports {

namespace {

// Which root folders a user sees, by folder type; an empty suffix: every folder of the type.
struct RootRule
{
    const char *type;
    const char *ownSuffix; // the folder must be named the user's code or group plus this
    bool byGroup;
};

const RootRule rootRules[] = {
    {"C", "", false},
    {"E", "", false},
    {"L", "", false},
    {"U", " (User)", false},
    {"G", " (Group)", true},
};

bool rootVisible(const QString &type, const QString &name, const QString &userCode, const QString &groupName)
{
    for (const RootRule &rule : rootRules) {
        if (type != QLatin1String(rule.type))
            continue;
        if (!*rule.ownSuffix)
            return true;
        const QString owner = rule.byGroup ? groupName : userCode;
        return !owner.isEmpty() && name == owner + QLatin1String(rule.ownSuffix);
    }
    return false;
}

} // namespace

QSet<qint64> VisibleFolderIds(Engine::Database &database, const QString &userCode, const QString &groupName)
{
    const Engine::SqlRunResult folders = Engine::DatabaseSql::run(
        database, QStringLiteral("select FolderId, ParentId, Name, Type from rbFolder"), {}, true);
    QHash<qint64, QList<qint64>> children;
    QList<qint64> pending;
    for (const QList<QVariant> &row : folders.rows) {
        const qint64 id = row.at(0).toLongLong();
        const qint64 parent = row.at(1).toLongLong();
        if (parent == 0) {
            if (rootVisible(row.at(3).toString(), row.at(2).toString(), userCode, groupName))
                pending << id;
        } else {
            children[parent] << id;
        }
    }
    QSet<qint64> visible;
    while (!pending.isEmpty()) {
        const qint64 id = pending.takeLast();
        if (visible.contains(id))
            continue; // a folder loop ends here
        visible.insert(id);
        pending << children.value(id);
    }
    return visible;
}

std::unique_ptr<Engine::DataSet> CustomMenuQuery()
{
    Engine::Database *database = ReportDatabase();
    if (!database)
        return nullptr;
    const QSet<qint64> folders =
        VisibleFolderIds(*database, AppState::instance().userCode, AdministrationServices::values().UserGroupCode);
    // Folder ids are the library's own numbers, never outside input.
    QStringList ids{QStringLiteral("-1")};
    for (qint64 id : folders)
        ids << QString::number(id);
    auto query = std::make_unique<Engine::Query>();
    query->setDatabase(database);
    query->setSql(QStringLiteral("select i.ItemId, i.Name, i.CustomDesc, i.MenuCategory from rbItem i where "
                                 "(i.CustomDesc is not null) and (i.MenuCategory is not null) and (i.FolderId in (%1)) "
                                 "order by i.CustomDesc")
                      .arg(ids.join(QLatin1String(", "))));
    query->open();
    return query;
}

} // namespace CustomReports
