// The SQL translator of both back ends: any text translates or is an SqlError, and what it
// writes keeps every value out of the SQL but text literals, quoted.
#include "engine/Errors.h"
#include "engine/SqlSchema.h"
#include "engine/SqlTranslator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Engine;

namespace {

// Translates each fuzz input for SQLite and for PostgreSQL against one small fixed schema, and
// aborts if a character from 1 to 5 is left outside quoted text in any step of the result. The
// tables are put together with column(), held by FixedSchema and handed out by findTable(). Schema
// and translators are made on the first input and kept for the later ones.
SqlColumn column(const char *name, FieldType type, int size = 0, int key = 0)
{
    SqlColumn c;
    c.name = QLatin1String(name);
    c.type = type;
    c.size = size;
    // Position in the primary key counted from 1, with 0 for a column outside it: Leave has the
    // two-part key StaffCode, Code.
    c.primaryKeyPosition = key;
    return c;
}

// Two stored tables and a memory one, as the translator tests declare them.
class FixedSchema : public SqlSchema
{
public:
    FixedSchema()
    {
        SqlTable staff;
        staff.name = QStringLiteral("Staff");
        staff.schema = QStringLiteral("main");
        staff.columns = {column("Code", FieldType::Integer, 0, 1), column("Surname", FieldType::String, 30),
                         column("HireDate", FieldType::Date), column("TerminateFlag", FieldType::Boolean),
                         column("Salary", FieldType::Currency), column("Notes", FieldType::Memo)};
        SqlTable leave;
        leave.name = QStringLiteral("Leave");
        leave.schema = QStringLiteral("main");
        leave.columns = {column("StaffCode", FieldType::Float, 0, 1), column("Code", FieldType::AutoInc, 0, 2),
                         column("StartDate", FieldType::DateTime), column("Duration", FieldType::Float),
                         column("Category", FieldType::String, 30)};
        SqlTable picked;
        picked.name = QStringLiteral("Picked");
        picked.schema = QStringLiteral("memory");
        picked.memory = true;
        picked.columns = {column("Code", FieldType::Integer), column("Name", FieldType::String, 20)};
        m_tables = {staff, leave, picked};
    }

    std::optional<SqlTable> findTable(const QString &name, bool memory) const override
    {
        for (const SqlTable &table : m_tables) {
            // The memory flag must match as well as the name, so Picked is found only when a
            // memory table is asked for, and Staff only when a stored one is.
            if (table.memory == memory && table.name.compare(name, Qt::CaseInsensitive) == 0)
                return table;
        }
        return std::nullopt;
    }
    QString defaultSchema() const override { return QStringLiteral("main"); }

private:
    QList<SqlTable> m_tables;
};

// The translator's markers never reach the back end.
void checkMarkersGone(const QList<TranslatedStatement> &statements)
{
    for (const TranslatedStatement &statement : statements) {
        for (const BackendStatement &step : statement.steps) {
            // Starts afresh for each step, so an unclosed quote in one cannot hide a marker in the
            // next.
            bool inText = false;
            for (const QChar c : step.sql) {
                // A doubled quote flips the state twice and so stays inside the text: in
                // 'O''Brien' the scan leaves the text at the second quote and is back in it at the
                // third.
                if (c == QLatin1Char('\''))
                    inText = !inText;
                else if (!inText && c.unicode() >= 1 && c.unicode() <= 5)
                    abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const FixedSchema schema;
    static const auto sqlite = SqlTranslator::create(Backend::SQLite);
    static const auto postgres = SqlTranslator::create(Backend::PostgreSQL);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const SqlTranslator *translator : {sqlite.get(), postgres.get()}) {
        // One try for each translator, so an error from the first does not keep the second from
        // seeing the text.
        try {
            checkMarkersGone(translator->translate(text, schema));
        } catch (const EngineError &) {
        }
    }
    return 0;
}
