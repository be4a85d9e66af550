/*
 * Adds one employment or performance entry per call and hands back its key. Both routines take the
 * same path inside a guard: draw a key, open or refresh the cursor, append, fill, post. The key
 * becomes the result only after the post, so a result above 0 means that the row was posted.
 */
#include "StaffEntries.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/KeyGenerator.h"
#include "platform/Clock.h"
#include "shared/CommonDataShare.h"
#include "shared/custom/RuleSupport.h"

namespace Custom {

namespace {

constexpr qint64 EmploymentCounter = 303;
constexpr qint64 PerformanceCounter = 304;

qint64 nextKey(const CommonDataShare::KeyCursors &keys, qint64 counter, const QString &table)
{
    return TovrinCommon::NextKey(keys.checkKey, keys.tableCode, counter, table, QStringLiteral("DBCustom"),
                                 QStringLiteral("sesDBCustom"), CommonDataShare::NextKey, 1, false);
}

// Empty text is stored as null, not as an empty string.
void setText(Engine::DataSet &row, const QString &field, const QString &text)
{
    if (text.isEmpty())
        row.fieldByName(field)->clear();
    else
        row.fieldByName(field)->setAsString(text);
}

} // namespace

qint64 CreateEmployment(const CommonDataShare::KeyCursors &keys, Engine::DataSet &employment, qint64 staffCode,
                        qint64 companyCode, qint64 positionStaffCode, const QString &identifier,
                        const QString &family, const QString &description)
{
    // Set from inside the guarded lambda; when an exception ends that early, it is still 0.
    qint64 code = 0;
    TovrinCommon::Guarded(QStringLiteral("Custom.CreateEmployment"), [&] {
        const qint64 key = nextKey(keys, EmploymentCounter, QStringLiteral("Employment"));
        // The generator's own 0 or negative result is passed on unchanged, before the cursor is
        // touched.
        if (key <= 0) {
            code = key;
            return;
        }
        RuleSupport::openOrRefresh(employment);
        employment.append();
        try {
            employment.fieldByName(QStringLiteral("Code"))->setAsInteger(key);
            employment.fieldByName(QStringLiteral("StaffCode"))->setAsInteger(staffCode);
            // Without a company the field is left as the append made it, so no 0 or negative code
            // is written.
            if (companyCode > 0)
                employment.fieldByName(QStringLiteral("CompanyCode"))->setAsInteger(companyCode);
            setText(employment, QStringLiteral("PositionDescription"), description);
            setText(employment, QStringLiteral("PositionFamily"), family);
            setText(employment, QStringLiteral("PositionIdentifier"), identifier);
            employment.fieldByName(QStringLiteral("FromDate"))->setAsDate(Clock::today());
            employment.fieldByName(QStringLiteral("PositionStaffCode"))->setAsInteger(positionStaffCode);
            employment.post();
        } catch (...) {
            // Drops the half-filled row so the cursor does not stay in insert, then rethrows for
            // the guard to report. The key already drawn is not handed back here, so codes can
            // have gaps.
            employment.cancel();
            throw;
        }
        code = key;
    });
    return code;
}

qint64 CreatePerformance(const CommonDataShare::KeyCursors &keys, Engine::DataSet &performance, qint64 staffCode,
                         qint64 performanceType, const QDate &date)
{
    qint64 code = 0;
    TovrinCommon::Guarded(QStringLiteral("Custom.CreatePerformance"), [&] {
        // The key comes from this table's own counter, so an employment entry and a performance
        // entry may carry the same code.
        const qint64 key = nextKey(keys, PerformanceCounter, QStringLiteral("Performance"));
        if (key <= 0) {
            code = key;
            return;
        }
        RuleSupport::openOrRefresh(performance);
        performance.append();
        try {
            performance.fieldByName(QStringLiteral("Code"))->setAsInteger(key);
            performance.fieldByName(QStringLiteral("StaffCode"))->setAsInteger(staffCode);
            performance.fieldByName(QStringLiteral("PerformCode"))->setAsInteger(performanceType);
            // An invalid QDate leaves the column untouched; the entry is still made.
            if (date.isValid())
                performance.fieldByName(QStringLiteral("Date"))->setAsDate(date);
            performance.post();
        } catch (...) {
            performance.cancel();
            throw;
        }
        code = key;
    });
    return code;
}

} // namespace Custom
