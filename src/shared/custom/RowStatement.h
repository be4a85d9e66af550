#pragma once

// Many rows written by few statements, for the bulk writes of the rules and processes.

#include "engine/DatabaseSql.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace Engine {
class Database;
}

namespace CustomDataShare {

// Rows written by one statement: each statement run costs far more than a row of it.
constexpr int RowsPerStatement = 20;

// A statement of up to RowsPerStatement rows, translated once for each row count and run with its
// values bound by position: ":P<n>" takes value n of the bound values, the shared ones first, then
// each row's. Nothing is looked up by name per row.
class RowStatement
{
public:
    using Text = QString (*)(int rows);

    RowStatement(Engine::Database &database, Text text, int perRow)
        : m_database(database)
        , m_text(text)
        , m_perRow(perRow)
    {
    }

    // Values every row of every statement shares, bound before the rows' own.
    void setShared(QList<QVariant> shared)
    {
        m_shared = int(shared.size());
        m_values = std::move(shared);
        m_rows = 0;
    }

    // Runs statements over count rows; fill(values, row) sets the row's perRow values.
    template<typename Fill>
    void write(qsizetype count, Fill fill)
    {
        for (qsizetype start = 0; start < count; start += RowsPerStatement) {
            const int rows = int(qMin<qsizetype>(RowsPerStatement, count - start));
            prepare(rows);
            for (int i = 0; i < rows; ++i)
                fill(m_values.data() + m_shared + i * m_perRow, start + i);
            Engine::DatabaseSql::run(m_database, m_prepared, [this](const QString &name) { return value(name); },
                                     false);
        }
    }

    // The parameter name of value n.
    static QString parameter(int n) { return QStringLiteral(":P%1").arg(n); }

private:
    void prepare(int rows)
    {
        if (rows == m_rows)
            return;
        m_prepared = Engine::DatabaseSql::translate(m_database, m_text(rows));
        m_values.resize(m_shared + rows * m_perRow);
        m_rows = rows;
    }

    QVariant value(const QString &name) const
    {
        bool ok = false;
        const int n = QStringView(name).sliced(1).toInt(&ok);
        return ok ? m_values.value(n) : QVariant();
    }

    Engine::Database &m_database;
    Text m_text;
    int m_perRow;
    int m_shared = 0;
    int m_rows = 0;
    QList<Engine::TranslatedStatement> m_prepared;
    QList<QVariant> m_values;
};

} // namespace CustomDataShare
