#pragma once

#include "ReportStatement.h"

#include "engine/Query.h"

#include <QSet>

#include <functional>

namespace Engine {
class Database;
class Field;
class Session;
}

// Running a listing report's statement (UpdateReportProcessFile, steps 7 to 9): into repQuery in
// one pass, or through the memory table memQuery when a calculated field is sorted or filtered.
// Both queries and the memory table are on the common module's session, which holds the common
// and the custom databases, so that one statement joins tables of both and sees the memory table.
namespace ReportQuery {

inline const QString ReportSession = QStringLiteral("sesDBCommon");
inline const QString ReportDatabase = QStringLiteral("DBCommon");

// Makes sure the session holds DBCustom beside DBCommon (taken from the custom module's session
// when missing) and opens both.
void prepareReportSession(Engine::Session &session);

struct RunInput
{
    StatementInput statement;
    // The calculated-field handler of the report's queries; none when no '@' field is used.
    std::function<void(Engine::DataSet &)> calcFields;
    // Mode 1: the Code of every row picked on the Selected page.
    QSet<qint64> selectedCodes;
};

class ReportRun
{
public:
    ReportRun();
    ReportRun(const ReportRun &) = delete;
    ReportRun &operator=(const ReportRun &) = delete;

    Engine::Query repQuery;
    Engine::Query repMemQuery;
    const ReportStatement &statement() const { return m_statement; }

    // Builds and runs; false when nothing ran, the reason reported ("(C54) ..." or "(PRG)
    // ReportForm.UpdateReportProcessFile" with the engine's message), and memQuery dropped.
    bool UpdateReportProcessFile(const RunInput &input);
    // Closes both queries and drops their fields.
    void reset();

private:
    void createFields(Engine::Query &query, const StatementInput &input, bool withCalculated);
    void writeCalculatedColumns(const RunInput &input);
    void markSelected(const QSet<qint64> &codes);
    void dropMemoryTable();

    ReportStatement m_statement;
};

} // namespace ReportQuery
