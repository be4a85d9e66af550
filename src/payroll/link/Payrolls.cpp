/*
 * Keeps each company's payroll link: a named QODBC connection, the employee query read over it
 * and, for the Haldrow template, a gateway. Connect() drops the old link, registers a new
 * connection name, works out the connection text and hands it to openLink(), which loads the
 * employee statement, opens the connection and then the query. Active tells whether the link
 * counts as working, while ActiveRequested keeps what the caller asked for. TPayrolls owns the
 * payrolls and finds them by company id.
 */
#include "Payrolls.h"

#include "PaylinkTables.h"

#include "payroll/connections/DataLinkFile.h"
#include "payroll/connections/OdbcCatalog.h"
#include "payroll/connections/OdbcConnectionText.h"

#include "engine/Errors.h"
#include "foundation/ErrorReport.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>

const QString TPayroll::HaldrowTemplateId = QStringLiteral("Payroll");

namespace {

// Counts up with each Connect(), so a new connection does not take the name of an earlier one,
// even for the same company.
QAtomicInteger<quint64> g_connectionNumber;

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Whether a whole word (any case) starts at the position.
bool wordAt(const QString &text, qsizetype pos, QLatin1String word)
{
    // The characters on both sides must not belong to a word, so "reorder" and "order_no" are not
    // taken for "order".
    if (pos > 0 && isWordCharacter(text.at(pos - 1)))
        return false;
    if (QStringView(text).mid(pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype after = pos + word.size();
    return after >= text.size() || !isWordCharacter(text.at(after));
}

} // namespace

TPayroll::TPayroll() = default;

TPayroll::~TPayroll()
{
    // The query reads over the connection, so it is closed first.
    EmployeeQuery.Close();
    CloseConnection();
}

QSqlDatabase TPayroll::Connection() const
{
    // The false keeps Qt from opening the connection just because it is looked up. Before the
    // first Connect() the result is an invalid QSqlDatabase.
    return m_connectionName.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(m_connectionName, false);
}

void TPayroll::CloseConnection()
{
    // The gateway was made over this connection and has to go before it.
    Gateway.reset();
    if (m_connectionName.isEmpty())
        return;
    {
        // This handle must be destroyed before removeDatabase(), which expects that nothing still
        // holds the connection; hence the inner block.
        QSqlDatabase connection = QSqlDatabase::database(m_connectionName, false);
        connection.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

// Cuts a statement at its first outer "order by": "select a from t order by a" becomes "select a
// from t ". Text in quotes or square brackets is skipped, and so is anything in parentheses, so a
// subquery keeps its ordering.
QString TPayroll::WithoutOrdering(const QString &statement)
{
    int depth = 0;
    QChar quote;
    for (qsizetype pos = 0; pos < statement.size(); ++pos) {
        const QChar c = statement.at(pos);
        if (!quote.isNull()) {
            // A doubled quote inside a literal closes it and opens it again at once, which leaves
            // the scan in the right state.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'[') {
            quote = u']';
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // A stray closing parenthesis cannot push the depth below zero, where an outer "order
            // by" would be missed.
            depth = qMax(0, depth - 1);
        } else if (depth == 0 && wordAt(statement, pos, QLatin1String("order"))) {
            qsizetype next = pos + 5;
            while (next < statement.size() && statement.at(next).isSpace())
                ++next;
            // At least one blank must follow the five letters of "order", and the next word must
            // be "by".
            if (next > pos + 5 && wordAt(statement, next, QLatin1String("by")))
                return statement.left(pos);
        }
    }
    return statement;
}

void TPayroll::LoadEmployeeSql(const QString &templateId)
{
    QString statement;
    // Without query functions the statement stays empty, and openLink() then opens the connection
    // without an employee query.
    if (Template.DBFunctions) {
        statement = Template.DBFunctions->SelectValue(
            QStringLiteral("select DatasetName, DatasetSql from PLProgramDataset where TemplateId = :TemplateId and "
                           "DatasetName = 'Employee'"),
            QStringLiteral("DatasetSql"), {{QStringLiteral("TemplateId"), templateId}});
    }
    EmployeeQuery.Sql = WithoutOrdering(statement);
}

// For the Haldrow template the data source is a folder holding "Payroll.UDL"; for others it is an
// ODBC data source name. An inactive call registers the connection but does not open it. With
// silent set, failures show no message and can be seen only from Active.
void TPayroll::Connect(const QString &userName, const QString &password, const QString &dataSource,
                       const QString &templateId, bool active, bool useCredentials, bool silent)
{
    CloseConnection();
    m_connectionName = QStringLiteral("payroll:%1:%2").arg(CompanyId).arg(++g_connectionNumber);
    QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);

    const bool haldrow = templateId == HaldrowTemplateId;
    const QString dataLinkFile = QDir(dataSource).filePath(QStringLiteral("Payroll.UDL"));
    QString connectionText;
    if (active && !haldrow) {
        connectionText = OdbcConnectionText::forDataSource(
            dataSource, userName, TPaylinkTables::PayrollPassword(password, CompanyId), useCredentials);
    } else if (active && haldrow && !silent && !QFileInfo::exists(dataLinkFile)) {
        // Thrown outside the try block below, so this one reaches the caller instead of being
        // reported here.
        throw Engine::EngineError(dataLinkFile + QStringLiteral(" is not found"));
    }

    Active = active;
    ActiveRequested = active;
    TemplateId = templateId;
    EmployeeQuery.Close();
    if (!Active)
        return;

    if (!haldrow && !PayrollConnection::DataSourceExists(dataSource)) {
        Active = false;
        if (!silent) {
            TovrinCommon::DialogErrorMessage(QStringLiteral("Cannot activate as datasource \"%1\" not found").arg(dataSource));
            return;
        }
    }
    const bool keepActive = Active;
    try {
        // Read inside the try block, so an exception from the link file is handled like a
        // connection that does not open.
        if (haldrow)
            connectionText = DataLinkFile::OdbcText(DataLinkFile::InitString(dataLinkFile));
        openLink(connectionText, templateId);
        if (haldrow)
            Gateway = HaldrowGateway::overConnection(Connection());
    } catch (...) {
        // The employee query may already be open when a later step fails, so it is closed before
        // the connection.
        EmployeeQuery.Close();
        Connection().close();
        Active = false;
        if (!silent)
            TovrinCommon::CallError(QStringLiteral("Problem with payroll connection\r\r")
                                    + TovrinCommon::exceptionMessage(std::current_exception()));
        return;
    }
    Active = keepActive;
}

void TPayroll::openLink(const QString &connectionText, const QString &templateId)
{
    LoadEmployeeSql(templateId);
    QSqlDatabase connection = Connection();
    connection.setDatabaseName(OdbcConnectionText::qtDatabaseName(connectionText));
    if (!connection.open())
        throw Engine::EngineError(connection.lastError().text());
    if (!EmployeeQuery.Sql.trimmed().isEmpty())
        EmployeeQuery.Open(connection);
}

TPayroll &TPayrolls::Add(const QString &companyId)
{
    m_items.push_back(std::make_unique<TPayroll>());
    // Existing ids are not checked. If one is added twice, Find() returns the earlier payroll.
    m_items.back()->CompanyId = companyId;
    // Each payroll is allocated on its own, so this reference stays valid when the list grows.
    return *m_items.back();
}

TPayroll *TPayrolls::Find(const QString &companyId) const
{
    for (const auto &payroll : m_items) {
        if (payroll->CompanyId == companyId)
            return payroll.get();
    }
    return nullptr;
}

TPayroll *TPayrolls::Items(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}

int TPayrolls::ActiveCount() const
{
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [](const auto &payroll) { return payroll->Active; }));
}
