#include "TemplateFileReader.h"

#include "engine/Errors.h"
#include "engine/Schema.h"
#include "engine/SqlLexer.h"
#include "shared/catalogue/Catalogue.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace TemplateFiles::Reading {

void refuse(int line, const QString &why)
{
    throw Engine::ValidationError(QStringLiteral("The template file cannot be imported: line %1 %2").arg(line).arg(why));
}

namespace {

const QString templateIdColumn = QStringLiteral("TemplateId");

// A number literal's value: whole numbers as integers, others (a point or an exponent) as reals.
QVariant numberValue(QStringView digits, bool negative)
{
    if (digits.contains(u'.') || digits.contains(u'e', Qt::CaseInsensitive)) {
        const double value = digits.toDouble();
        return negative ? -value : value;
    }
    const qlonglong value = digits.toLongLong();
    return negative ? -value : value;
}

// Asked once a row: the four tables' lists are made once.
const QStringList &catalogueColumns(const QString &table)
{
    static QHash<QString, QStringList> made;
    auto found = made.constFind(table);
    if (found == made.constEnd()) {
        QStringList names;
        if (const Engine::TableDef *def = Catalogue::findTable(table)) {
            for (const Engine::ColumnDef &column : def->columns)
                names << column.name;
        }
        found = made.insert(table, names);
    }
    return *found;
}

// The lines of a text counted on from where the last question left off: statements are asked
// for in their order, so the file is counted through once.
class LineCounter
{
public:
    explicit LineCounter(const QString &text) : m_text(text) {}
    int lineAt(qsizetype position)
    {
        const qsizetype to = qMin(position, m_text.size());
        if (m_at < to) {
            m_line += int(QStringView(m_text).sliced(m_at, to - m_at).count(u'\n'));
            m_at = to;
        }
        return m_line;
    }

private:
    const QString &m_text;
    qsizetype m_at = 0;
    int m_line = 1;
};

// One statement's tokens [begin, end) as a row, or a refusal naming its line.
class StatementReader
{
public:
    StatementReader(const QList<Engine::SqlToken> &tokens, qsizetype begin, qsizetype end, int line)
        : m_tokens(tokens), m_at(begin), m_end(end), m_line(line) {}

    Row read()
    {
        Row row;
        row.line = m_line;
        expectWord("INSERT");
        expectWord("INTO");
        const Engine::SqlToken &table = take();
        for (const char *known : tables) {
            if (table.kind == Engine::SqlToken::Word && table.text.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
                row.table = QLatin1String(known);
        }
        if (row.table.isEmpty())
            refuse(m_line, QStringLiteral("writes to %1, which is not a template table").arg(table.text));
        const QStringList &known = catalogueColumns(row.table);
        if (peek().isSymbol("(")) {
            take();
            do {
                const Engine::SqlToken &column = take();
                const qsizetype index = indexOf(known, column.text);
                if ((column.kind != Engine::SqlToken::Word && column.kind != Engine::SqlToken::DoubleQuoted) || index < 0)
                    refuse(m_line, QStringLiteral("names the column %1, which %2 does not have").arg(column.text, row.table));
                row.columns << known.at(index);
            } while (acceptSymbol(","));
            expectSymbol(")");
        } else {
            row.columns = known; // older files: every column in the table's order
        }
        expectWord("VALUES");
        expectSymbol("(");
        do {
            bool templateId = false;
            row.values << value(templateId);
            row.templateIdAt << templateId;
        } while (acceptSymbol(","));
        expectSymbol(")");
        if (m_at < m_end)
            refuse(m_line, QStringLiteral("goes on after its values"));
        if (row.values.size() != row.columns.size())
            refuse(m_line, QStringLiteral("has %1 values for the %2 columns of %3")
                               .arg(row.values.size())
                               .arg(row.columns.size())
                               .arg(row.table));
        return row;
    }

private:
    static qsizetype indexOf(const QStringList &names, const QString &name)
    {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    const Engine::SqlToken &peek() const
    {
        static const Engine::SqlToken end;
        return m_at < m_end ? m_tokens.at(m_at) : end;
    }
    const Engine::SqlToken &take()
    {
        const Engine::SqlToken &token = peek();
        if (m_at < m_end)
            ++m_at;
        return token;
    }
    bool acceptSymbol(const char *symbol)
    {
        if (!peek().isSymbol(symbol))
            return false;
        ++m_at;
        return true;
    }
    void expectSymbol(const char *symbol)
    {
        if (!acceptSymbol(symbol))
            refuse(m_line, QStringLiteral("is not an INSERT of a template row (\"%1\" expected)").arg(QLatin1String(symbol)));
    }
    void expectWord(const char *word)
    {
        if (!peek().isWord(word))
            refuse(m_line, QStringLiteral("is not an INSERT of a template row"));
        ++m_at;
    }

    // A literal: a text (single or, in older files, double quotes), a number, True, False,
    // Null, or the template id's parameter.
    QVariant value(bool &templateId)
    {
        const Engine::SqlToken &token = take();
        switch (token.kind) {
        case Engine::SqlToken::SingleQuoted:
        case Engine::SqlToken::DoubleQuoted:
            return token.text;
        case Engine::SqlToken::Number:
            return numberValue(token.text, false);
        case Engine::SqlToken::Parameter:
            if (token.text.compare(templateIdColumn, Qt::CaseInsensitive) == 0) {
                templateId = true;
                return QVariant();
            }
            break;
        case Engine::SqlToken::Symbol:
            if (token.isSymbol("-") && peek().kind == Engine::SqlToken::Number)
                return numberValue(take().text, true);
            break;
        case Engine::SqlToken::Word:
            if (token.isWord("TRUE") || token.isWord("FALSE"))
                return token.isWord("TRUE");
            if (token.isWord("NULL"))
                return QVariant();
            break;
        default:
            break;
        }
        refuse(m_line, QStringLiteral("has %1 where a value belongs").arg(token.text.isEmpty() ? QStringLiteral("nothing") : token.text));
    }

    const QList<Engine::SqlToken> &m_tokens;
    qsizetype m_at, m_end;
    int m_line;
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The statement the export writes, read straight from the text: INSERT INTO <table>
// [(<columns>)] VALUES (<literals>) and ";" or the end. It takes plain names only and gives up
// on anything else (a comment, a quoted name, an expression, a line to refuse), leaving that
// statement to the tokenizer, so that both read every file alike.
class PlainReader
{
public:
    explicit PlainReader(QStringView text) : m_text(text) {}

    // The row of the statement at `at`, and where the next one starts.
    std::optional<Row> read(qsizetype at, qsizetype &end)
    {
        m_at = at;
        Row row;
        if (!keyword(u"INSERT") || !keyword(u"INTO") || !table(row))
            return std::nullopt;
        skipSpace();
        if (here() == u'(') {
            ++m_at;
            if (!columns(row))
                return std::nullopt;
        } else {
            row.columns = catalogueColumns(row.table);
        }
        if (!keyword(u"VALUES") || !symbol(u'('))
            return std::nullopt;
        row.values.reserve(row.columns.size());
        row.templateIdAt.reserve(row.columns.size());
        do {
            bool templateId = false;
            QVariant literal;
            if (!value(literal, templateId))
                return std::nullopt;
            row.values << std::move(literal);
            row.templateIdAt << templateId;
        } while (symbol(u','));
        if (!symbol(u')') || row.values.size() != row.columns.size())
            return std::nullopt;
        skipSpace();
        if (m_at < m_text.size() && !symbol(u';'))
            return std::nullopt;
        end = m_at;
        return row;
    }

private:
    QChar here(qsizetype ahead = 0) const
    {
        return m_at + ahead < m_text.size() ? m_text[m_at + ahead] : QChar();
    }
    void skipSpace()
    {
        while (m_at < m_text.size() && m_text[m_at].isSpace())
            ++m_at;
    }
    QStringView word()
    {
        if (!isAsciiLetter(here()))
            return {};
        const qsizetype start = m_at;
        while (isAsciiLetter(here()) || isAsciiDigit(here()))
            ++m_at;
        return m_text.sliced(start, m_at - start);
    }
    bool keyword(QStringView expected)
    {
        skipSpace();
        return word().compare(expected, Qt::CaseInsensitive) == 0;
    }
    bool symbol(QChar expected)
    {
        skipSpace();
        if (here() != expected)
            return false;
        ++m_at;
        return true;
    }

    bool table(Row &row)
    {
        skipSpace();
        const QStringView name = word();
        for (m_table = 0; m_table < std::size(tables); ++m_table) {
            if (name.compare(QLatin1String(tables[m_table]), Qt::CaseInsensitive) == 0) {
                row.table = QLatin1String(tables[m_table]);
                return true;
            }
        }
        return false;
    }

    // Names as the export writes them match exactly; others in any case.
    static bool sameName(QStringView name, const QString &column)
    {
        return name == column || name.compare(column, Qt::CaseInsensitive) == 0;
    }

    // The rows of a table name the same columns in the same words: the list made for the last
    // row is shared, found again by its text.
    bool columns(Row &row)
    {
        QStringList &last = m_lastColumns[m_table];
        QString &spelled = m_lastSpelling[m_table];
        if (!spelled.isEmpty() && m_text.sliced(m_at).startsWith(spelled)) {
            m_at += spelled.size();
            row.columns = last;
            return true;
        }
        const qsizetype start = m_at;
        const QStringList &known = catalogueColumns(row.table);
        QStringList made;
        do {
            skipSpace();
            const QStringView name = word();
            const auto found = std::find_if(known.begin(), known.end(),
                                            [name](const QString &column) { return sameName(name, column); });
            if (name.isEmpty() || found == known.end())
                return false;
            made << *found;
        } while (symbol(u','));
        if (!symbol(u')'))
            return false;
        last = made;
        spelled = m_text.sliced(start, m_at - start).toString();
        row.columns = last;
        return true;
    }

    bool value(QVariant &literal, bool &templateId)
    {
        skipSpace();
        const QChar c = here();
        if (c == u'\'' || c == u'"')
            return quoted(literal);
        if (isAsciiDigit(c) || (c == u'.' && isAsciiDigit(here(1))))
            return number(literal, false);
        if (c == u'-' && (isAsciiDigit(here(1)) || (here(1) == u'.' && isAsciiDigit(here(2))))) {
            ++m_at;
            return number(literal, true);
        }
        if (c == u':') {
            ++m_at;
            templateId = word().compare(templateIdColumn, Qt::CaseInsensitive) == 0;
            return templateId;
        }
        const QStringView name = word();
        if (name.compare(u"NULL", Qt::CaseInsensitive) == 0)
            return true;
        const bool isTrue = name.compare(u"TRUE", Qt::CaseInsensitive) == 0;
        if (!isTrue && name.compare(u"FALSE", Qt::CaseInsensitive) != 0)
            return false;
        literal = isTrue;
        return true;
    }

    // A doubled quote inside stands for one; texts may run over lines.
    bool quoted(QVariant &literal)
    {
        const QChar quote = here();
        ++m_at;
        qsizetype close = m_text.indexOf(quote, m_at);
        if (close < 0)
            return false;
        if (close + 1 >= m_text.size() || m_text[close + 1] != quote) { // no quote inside: one copy
            literal = m_text.sliced(m_at, close - m_at).toString();
            m_at = close + 1;
            return true;
        }
        QString text;
        for (;; close = m_text.indexOf(quote, m_at)) {
            if (close < 0)
                return false;
            text += m_text.sliced(m_at, close - m_at);
            m_at = close + 1;
            if (here() != quote)
                break;
            text += quote;
            ++m_at;
        }
        literal = std::move(text);
        return true;
    }

    // Digits, a point and digits, an exponent: the tokenizer's number.
    bool number(QVariant &literal, bool negative)
    {
        const qsizetype start = m_at;
        while (isAsciiDigit(here()))
            ++m_at;
        if (here() == u'.' && isAsciiDigit(here(1))) {
            ++m_at;
            while (isAsciiDigit(here()))
                ++m_at;
        }
        if ((here() == u'e' || here() == u'E')
            && (isAsciiDigit(here(1)) || ((here(1) == u'-' || here(1) == u'+') && isAsciiDigit(here(2))))) {
            m_at += 2;
            while (isAsciiDigit(here()))
                ++m_at;
        }
        literal = numberValue(m_text.sliced(start, m_at - start), negative);
        return true;
    }

    QStringView m_text;
    qsizetype m_at = 0;
    size_t m_table = 0; // of the statement being read, in tables
    QStringList m_lastColumns[std::size(tables)];
    QString m_lastSpelling[std::size(tables)]; // after the "(", the ")" included
};

// One statement through the tokenizer: the text from `at` to the end of its line first, and
// more while that does not reach the statement's ";" (a text or a comment may run over lines).
// The tokens before a ";" found are those of the whole text, so the statement reads the same.
std::optional<Row> readTokenized(const QString &body, qsizetype at, qsizetype &end, LineCounter &lines)
{
    const qsizetype lineEnd = body.indexOf(u'\n', at);
    qsizetype length = lineEnd < 0 ? body.size() - at : lineEnd + 1 - at;
    for (;; length *= 2) {
        const bool whole = at + length >= body.size();
        QList<Engine::SqlToken> tokens;
        try {
            tokens = Engine::tokenizeSql(body.mid(at, length));
        } catch (const Engine::EngineError &error) {
            if (whole)
                refuse(lines.lineAt(at) + 1, error.message());
            continue;
        }
        qsizetype close = 0;
        while (tokens.at(close).kind != Engine::SqlToken::End && !tokens.at(close).isSymbol(";"))
            ++close;
        const bool atEnd = tokens.at(close).kind == Engine::SqlToken::End;
        if (atEnd && !whole)
            continue;
        end = atEnd ? body.size() : at + tokens.at(close).position + 1;
        if (close == 0)
            return std::nullopt; // nothing but comments
        return StatementReader(tokens, 0, close, lines.lineAt(at + tokens.first().position) + 1).read();
    }
}

} // namespace

void readRows(const QString &body, ReadWith how, Parsed &parsed)
{
    PlainReader plain(body);
    LineCounter lines(body);
    qsizetype at = 0;
    for (;;) {
        // Between statements: white space and empty statements.
        while (at < body.size() && (body.at(at).isSpace() || body.at(at) == u';'))
            ++at;
        if (at >= body.size())
            return;
        qsizetype end = body.size();
        std::optional<Row> row;
        if (how == ReadWith::PlainFirst)
            row = plain.read(at, end);
        if (row) {
            row->line = lines.lineAt(at) + 1;
        } else {
            row = readTokenized(body, at, end, lines);
            ++parsed.tokenizedStatements;
        }
        if (row)
            parsed.rows << std::move(*row);
        at = end;
    }
}

} // namespace TemplateFiles::Reading
