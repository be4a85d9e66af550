/*
 * Turns a web user's rights into comma-joined lists of staff, area or location codes, and writes
 * leave records from a text of pairs. The list functions ask the data module for the user's
 * WebRights, fill an emptied memory table from them and join its code column into the result;
 * areas and locations share one routine and differ only in the lambda that picks the starting
 * codes. The tables belong to the TDMDLL and are used again by later calls, so an edit left
 * pending or a filter left on would reach the next call.
 */
#include "WebUserExports.h"

#include "PairWriter.h"
#include "TDMDLL.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "platform/EventLog.h"
#include "shared/DataSetShare.h"
#include "shared/custom/CustomShare.h"
#include "shared/custom/RuleSupport.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace WebUserExports {

namespace {

const QString LogIdent = QStringLiteral("Tovlink.dll");
// A name without a login: a user limited to nothing it may see.
const QString NoRights = QStringLiteral("-1");

void logError(const std::exception &error)
{
    EventLog::writeError(LogIdent, QString::fromUtf8(error.what()));
}

// The lists are memory tables, emptied at once: row by row costs a pass over the rest each time.
Engine::DataSet &emptied(TDMDLL &dm, const char *name)
{
    auto &list = dynamic_cast<Engine::MemTable &>(dm.dataSet(QLatin1String(name)));
    if (!list.isActive())
        list.open();
    list.emptyTable();
    return list;
}

// Reads the column in one call and joins it in the order received: codes 12, 15 and 20 give
// "12,15,20", and an empty list gives the empty text. Repeated codes are not dropped here.
QString joined(Engine::DataSet &list, const QString &field)
{
    const QList<QVariantList> rows = list.columnValues({list.fieldByName(field)});
    QString codes;
    codes.reserve(rows.size() * 8);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            codes += QLatin1Char(',');
        codes += rows.at(i).value(0).toString();
    }
    return codes;
}

void appendCode(Engine::DataSet &list, const QString &field, qint64 code)
{
    list.append();
    list.fieldByName(field)->setValue(code);
    list.post();
}

} // namespace

QString GetWebUserEmployees(TDMDLL &dm, const QString &userName)
{
    if (!dm.connected())
        return {};
    try {
        const TDMDLL::WebRights rights = dm.OpenWebUserSecurity(userName);
        // An unknown name gives the empty text here, not the "-1" that the area and location lists
        // return.
        if (!rights.found)
            return {};
        // Set only after the login is found, so an unknown name leaves the earlier user in place.
        dm.currentUserCode = userName;
        const QString field = QStringLiteral("StaffCode");
        Engine::DataSet &list = emptied(dm, "memEmployee");
        // The three grants add up: viewOwn, viewSub and viewLevel each put their codes into the
        // same list, with no check here for a code already added.
        if (rights.viewOwn)
            appendCode(list, field, rights.staffCode);
        Engine::DataSet &staff = dm.dataSet(QStringLiteral("TStaff"));
        if (rights.viewSub) {
            for (const char *name : {"TStaff", "FPositionWork", "FPositionStaffWork"})
                TovrinCommonShare::OpenOrRefresh(dm.dataSet(QLatin1String(name)));
            CustomShare::BuildCurrentPositions(rights.staffCode, list, nullptr, dm.dataSet(QStringLiteral("FPositionStaffWork")),
                                               dm.dataSet(QStringLiteral("FPositionWork")), staff);
        }
        if (rights.viewLevel) {
            TovrinCommonShare::OpenOrRefresh(staff);
            // With level number 3 this reads "SecurityLevel <= 3" when lower levels count too,
            // else "SecurityLevel = 3".
            const QString filter = QStringLiteral("SecurityLevel %1 %2")
                                       .arg(rights.levelBelow ? QStringLiteral("<=") : QStringLiteral("="))
                                       .arg(rights.levelNumber);
            QList<QVariantList> rows;
            {
                // The filter lives only for this block, so the shared staff table is narrowed just
                // while the codes are copied out; they are added to the list afterwards.
                RuleSupport::ScopedFilter level(staff, filter);
                rows = staff.columnValues({staff.fieldByName(QStringLiteral("Code"))});
            }
            for (const QVariantList &row : rows)
                appendCode(list, field, row.value(0).toLongLong());
        }
        return joined(list, field);
    } catch (const std::exception &error) {
        logError(error);
        return {};
    }
}

namespace {

// The codes of the tree below each chosen code: "-1" for a name without a login, the empty
// text for a user who is not limited.
QString chosenSubtrees(TDMDLL &dm, const QString &userName, const char *tree, const char *list, const QString &field,
                       const std::function<std::optional<QList<qint64>>(const TDMDLL::WebRights &)> &chosen)
{
    if (!dm.connected())
        return {};
    try {
        const TDMDLL::WebRights rights = dm.OpenWebUserSecurity(userName);
        if (!rights.found)
            return NoRights;
        // No value means the user is not limited, and the call ends before the tree or the list is
        // touched.
        const std::optional<QList<qint64>> codes = chosen(rights);
        if (!codes)
            return {};
        Engine::DataSet &rows = dm.dataSet(QLatin1String(tree));
        TovrinCommonShare::OpenOrRefresh(rows);
        Engine::DataSet &memory = emptied(dm, list);
        for (qint64 code : *codes)
            CustomShare::AddSubtreeCodes(code, field, memory, rows);
        return joined(memory, field);
    } catch (const std::exception &error) {
        logError(error);
        return {};
    }
}

} // namespace

QString GetWebUserAreas(TDMDLL &dm, const QString &userName)
{
    return chosenSubtrees(dm, userName, "TArea", "memArea", QStringLiteral("AreaCode"),
                          [](const TDMDLL::WebRights &rights) -> std::optional<QList<qint64>> {
                              if (rights.allAreas)
                                  return std::nullopt;
                              QList<qint64> codes;
                              for (qint64 code : rights.areaCodes) {
                                  // Zero or less marks a slot without an area: codes 4, 0 and 9
                                  // start the search from 4 and 9.
                                  if (code > 0)
                                      codes << code;
                              }
                              return codes;
                          });
}

QString GetWebUserLocations(TDMDLL &dm, const QString &userName)
{
    return chosenSubtrees(dm, userName, "TLocation", "memLocation", QStringLiteral("LocationCode"),
                          [](const TDMDLL::WebRights &rights) -> std::optional<QList<qint64>> {
                              if (!rights.viewLocation)
                                  return std::nullopt;
                              return QList<qint64>{rights.locationCode};
                          });
}

QString SaveLeave(TDMDLL &dm, const QString &pairs, bool approval)
{
    if (!dm.connected())
        return QStringLiteral("Cannot connect to DB");
    Engine::DataSet &leave = dm.dataSet(QStringLiteral("TStaffLeave"));
    try {
        for (const char *name : {"TStaffLeave", "TcomTableCode", "TStaff", "TcomContact"})
            TovrinCommonShare::OpenOrRefresh(dm.dataSet(QLatin1String(name)));
        const qint64 code = PairWriter::GetPairValueInt(QStringLiteral("Code"), pairs);
        // -1 stands for no code among the pairs: a leave request then starts a new row, while an
        // approval is refused because it can only change an existing one.
        if (code == -1) {
            if (approval)
                throw Engine::NotFound(QStringLiteral("\"Code\" field is not found"));
            leave.append();
        } else {
            if (!leave.locate(QStringLiteral("Code"), QVariant(code)))
                throw Engine::NotFound(QStringLiteral("Leave record \"Code = %1\" is not found").arg(code));
            leave.edit();
        }
        PairWriter::AssignPairsToTable(QStringLiteral("Code"), pairs, leave, nullptr);
        leave.post();
        return {};
    } catch (const std::exception &error) {
        // The failed append or edit is dropped first; otherwise the shared leave table would stay
        // in that state for the next call.
        TDMDLL::CancelPendingEdit(leave);
        logError(error);
        return QString::fromUtf8(error.what());
    }
}

} // namespace WebUserExports
