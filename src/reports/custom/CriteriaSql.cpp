/*
 * Applies the user's criteria to a custom report's setup SQL and, the other way round, derives the
 * criteria list from the placeholders in that SQL. ApplyCriteria builds the caption lines, then
 * puts the text into a TokenEdit, where removeTest takes out the tests of criteria left open and
 * the remaining placeholders are bound or renamed. The edit only marks tokens, so indexes stay
 * valid throughout and text() produces the new statement once, at the end. RefreshCriteria reads a
 * plain token list and changes only the definition.
 */
#include "CriteriaSql.h"

#include "engine/Errors.h"
#include "engine/SqlLexer.h"

#include <QSet>

namespace CustomReports {

namespace {

using Engine::SqlToken;

struct OperatorText
{
    const char *op;
    const char *caption;
};

// The first column is compared with case: "Like" has a caption, "like" has none. RefreshCriteria
// raises the first letter, so a typed "like" still finds its row.
const OperatorText operatorCaptions[] = {
    {"=", "is equal to"},
    {"<>", "is not equal to"},
    {"<", "is less than"},
    {"<=", "is less than or equal to"},
    {">", "is greater than"},
    {">=", "is greater than or equal to"},
    {"Like", "is like"},
    {"Not Like", "is not like"},
    {"Between", "is between"},
    {"Not Between", "is not between"},
    {"In List", "is one of"},
    {"Not In List", "is not one of"},
    {"Blank", "is blank"},
    {"Not Blank", "is not blank"},
};

const QLatin1String userIdName("UserId");

bool isConnector(const SqlToken &t)
{
    return t.isWord("AND") || t.isWord("OR");
}

// Words after which a parenthesised group is a test of its own rather than a call's or a
// list's arguments.
bool opensTest(const SqlToken &t)
{
    for (const char *word : {"WHERE", "AND", "OR", "NOT", "HAVING", "ON"})
        if (t.isWord(word))
            return true;
    return t.isSymbol("(");
}

// Tells whether a WHERE or HAVING has no test left: in "where order by Name" the next kept token
// is ORDER, in a subquery it is the closing parenthesis.
bool endsClause(const SqlToken &t)
{
    if (t.kind == SqlToken::End || t.isSymbol(")") || t.isSymbol(";"))
        return true;
    for (const char *word : {"GROUP", "ORDER", "HAVING", "UNION", "LIMIT", "INTO"})
        if (t.isWord(word))
            return true;
    return false;
}

// The statement's tokens with what is removed or rebound, written back over the original text
// so that layout and comments outside the changes stay.
class TokenEdit
{
public:
    explicit TokenEdit(const QString &text) : m_text(text), m_tokens(Engine::tokenizeSql(text))
    {
        m_removed.fill(false, m_tokens.size());
        m_replacement.resize(m_tokens.size());
    }

    int size() const { return int(m_tokens.size()); }
    const SqlToken &at(int i) const { return m_tokens.at(i); }
    bool removed(int i) const { return m_removed.at(i); }
    void remove(int i) { m_removed[i] = true; }
    void replace(int i, const QString &text) { m_replacement[i] = text; }

    // The nearest kept token before or after i; -1 or the End token's index at the edges.
    int previous(int i) const
    {
        while (--i >= 0 && m_removed.at(i)) {}
        return i;
    }
    int next(int i) const
    {
        // Stops at the End token, so a caller starting before it can use the result unchecked,
        // whereas previous() can return -1 and must be tested.
        while (++i < size() - 1 && m_removed.at(i)) {}
        return i;
    }

    // The index of the ")" closing the "(" at open, or -1.
    int closing(int open) const
    {
        int depth = 0;
        for (int i = open; i < size(); ++i) {
            if (m_removed.at(i))
                continue;
            if (m_tokens.at(i).isSymbol("("))
                ++depth;
            else if (m_tokens.at(i).isSymbol(")") && --depth == 0)
                return i;
        }
        return -1;
    }
    // The "(" of the innermost group holding token i, or -1.
    int enclosing(int i) const
    {
        // Walking left, a ")" starts a nested group to pass over: in "(Upper(Name) = :N)" the
        // call's pair takes depth to 1 and back to 0, and the next "(" is the answer.
        int depth = 0;
        for (int j = previous(i); j >= 0; j = previous(j)) {
            if (m_tokens.at(j).isSymbol(")"))
                ++depth;
            else if (m_tokens.at(j).isSymbol("(") && depth-- == 0)
                return j;
        }
        return -1;
    }

    QSet<QString> parameterNames() const
    {
        QSet<QString> names;
        for (const SqlToken &t : m_tokens)
            if (t.kind == SqlToken::Parameter)
                names.insert(t.text);
        return names;
    }

    QString text() const
    {
        QString out;
        int lastKept = -1;
        for (int i = 0; i < size() - 1; ++i) {
            if (m_removed.at(i))
                continue;
            const SqlToken &t = m_tokens.at(i);
            if (lastKept >= 0) {
                const SqlToken &before = m_tokens.at(lastKept);
                // After a removal, the layout that followed the last kept token.
                const SqlToken &after = m_tokens.at(lastKept + 1);
                out += m_text.mid(before.position + before.length, after.position - before.position - before.length);
            } else {
                out += m_text.left(t.position).trimmed().isEmpty() ? QString() : m_text.left(t.position);
            }
            out += m_replacement.at(i).isNull() ? m_text.mid(t.position, t.length) : m_replacement.at(i);
            lastKept = i;
        }
        return out.trimmed();
    }

private:
    QString m_text;
    QList<SqlToken> m_tokens;
    QList<bool> m_removed;
    QStringList m_replacement;
};

// Removes the parenthesised test around token i with the AND or OR that joins it, then any
// group or WHERE the removal left empty. False when the token stands in no test of its own.
bool removeTest(TokenEdit &edit, int i)
{
    int open = edit.enclosing(i);
    // Climbs out of call arguments and value lists: in "(Upper(Name) = Upper(:N))" the innermost
    // parenthesis follows Upper, so the search moves to the outer one. A parenthesis that starts
    // the text is accepted too.
    while (open >= 0 && edit.previous(open) >= 0 && !opensTest(edit.at(edit.previous(open))))
        open = edit.enclosing(open);
    if (open < 0)
        return false;
    for (;;) {
        const int close = edit.closing(open);
        if (close < 0)
            return false;
        int first = open;
        // A NOT in front goes with its test, or it would negate whatever follows.
        if (const int before = edit.previous(first); before >= 0 && edit.at(before).isWord("NOT"))
            first = before;
        for (int j = first; j <= close; ++j)
            edit.remove(j);
        const int after = edit.next(close);
        const int before = edit.previous(first);
        // Only one connector goes, the following one by preference: dropping the first test of "(a
        // = :A) and (b = :B)" leaves "(b = :B)", and dropping the second takes the AND before it.
        if (isConnector(edit.at(after)))
            edit.remove(after);
        else if (before >= 0 && isConnector(edit.at(before)))
            edit.remove(before);
        // A group now empty goes the same way.
        const int outerOpen = edit.previous(first);
        // "((a = :A)) and (b = 1)" first becomes "() and (b = 1)"; the empty pair then takes
        // another turn of the loop, which also removes the AND.
        if (outerOpen >= 0 && edit.at(outerOpen).isSymbol("(") && edit.at(edit.next(outerOpen)).isSymbol(")")) {
            open = outerOpen;
            continue;
        }
        const int clause = edit.previous(first);
        if (clause >= 0 && (edit.at(clause).isWord("WHERE") || edit.at(clause).isWord("HAVING"))
            && endsClause(edit.at(edit.next(clause))))
            edit.remove(clause);
        return true;
    }
}

QString uniqueName(QString name, QSet<QString> &taken)
{
    while (taken.contains(name))
        name += u'_';
    taken.insert(name);
    return name;
}

} // namespace

QString operatorCaption(const QString &op)
{
    for (const OperatorText &o : operatorCaptions)
        if (op == QLatin1String(o.op))
            return QLatin1String(o.caption);
    return QString();
}

PreparedSetup ApplyCriteria(const TCustomReportSql &definition, const QList<CriterionEntry> &entries,
                            const QString &userCode)
{
    PreparedSetup prepared;
    // Criteria and entries pair by position; a criterion without an entry gets no caption, no
    // value and no removal.
    const int count = std::min(definition.Criteria.Count(), int(entries.size()));
    for (int c = 0; c < count; ++c) {
        const TCustomSqlField &field = *definition.Criteria.GetItem(c);
        if (!entries.at(c).enabled)
            continue;
        QString line = field.description + u' ' + operatorCaption(field.operator_) + u' ' + entries.at(c).display;
        prepared.captionLines << (prepared.captionLines.isEmpty() ? line : QStringLiteral(" and ") + line);
    }
    if (!prepared.captionLines.isEmpty())
        prepared.captionLines.first().prepend(QStringLiteral("Show all data where "));

    if (definition.SetupSql.isEmpty())
        return prepared;
    // Line breaks stay: a "--" comment must not swallow the lines after it.
    TokenEdit edit(definition.SetupSql.join(u'\n'));
    // Reserves the names already in use, so that a generated name cannot equal one of them: if the
    // text has its own :DateFrom, the criterion Date gets :DateFrom_ instead.
    QSet<QString> taken = edit.parameterNames();
    for (int c = 0; c < definition.Criteria.Count(); ++c)
        taken.insert(definition.Criteria.GetItem(c)->name);

    for (int c = 0; c < count; ++c) {
        const TCustomSqlField &field = *definition.Criteria.GetItem(c);
        const CriterionEntry &entry = entries.at(c);
        const bool between = field.operator_ == QLatin1String("Between");
        // A "Between" placeholder is rewritten below, so its spelling may vary in case; for other
        // operators the token stays as it is and the value is bound under field.name, so the two
        // must agree exactly.
        const auto matches = [&](const SqlToken &t) {
            return t.kind == SqlToken::Parameter
                   && t.text.compare(field.name, between ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
        };
        QString fromName, toName;
        for (int i = 0; i < edit.size(); ++i) {
            // Removing a test also marks its other placeholders, so the second :Date of "(d
            // between :Date and :Date)" is skipped here.
            if (edit.removed(i) || !matches(edit.at(i)))
                continue;
            if (!entry.enabled) {
                if (!removeTest(edit, i))
                    throw Engine::SqlError(
                        QStringLiteral("The criterion \"%1\" (%2) is left open to all, but its test is not in "
                                       "parentheses of its own in the setup SQL.")
                            .arg(field.name, field.description));
                continue;
            }
            if (!between) {
                prepared.parameters.insert(field.name, entry.value);
                continue;
            }
            const int before = edit.previous(i);
            // In "d between :Date and :Date" the first placeholder follows BETWEEN and becomes
            // :DateFrom, the second follows AND and becomes :DateTo. Further occurrences reuse the
            // two names, which are declared outside the loop.
            const bool to = before >= 0 && edit.at(before).isWord("AND");
            QString &name = to ? toName : fromName;
            if (name.isEmpty()) {
                name = uniqueName(field.name + (to ? QLatin1String("To") : QLatin1String("From")), taken);
                prepared.parameters.insert(name, to ? entry.toValue : entry.value);
            }
            edit.replace(i, u':' + name);
        }
    }
    // Runs after the criteria, so the user's code replaces a value bound there under "UserId".
    // Each spelling is rewritten to the one key that is bound; a placeholder in a removed test
    // binds nothing.
    for (int i = 0; i < edit.size(); ++i)
        if (!edit.removed(i) && edit.at(i).kind == SqlToken::Parameter
            && edit.at(i).text.compare(userIdName, Qt::CaseInsensitive) == 0) {
            edit.replace(i, u':' + userIdName);
            prepared.parameters.insert(userIdName, userCode);
        }
    prepared.sql = edit.text();
    return prepared;
}

void RefreshCriteria(TCustomReportSql &definition)
{
    const QList<SqlToken> tokens = Engine::tokenizeSql(definition.SetupSql.join(u'\n'));
    QStringList names;
    for (const SqlToken &t : tokens)
        if (t.kind == SqlToken::Parameter)
            names << t.text;
    // Goes backwards so that a deletion does not shift the criteria still to be visited. Names are
    // compared with case: changing :Dept to :dept drops the old criterion.
    for (int i = definition.Criteria.Count() - 1; i >= 0; --i)
        if (!names.contains(definition.Criteria.GetItem(i)->name))
            definition.Criteria.Delete(i);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken &t = tokens.at(i);
        if (t.kind != SqlToken::Parameter || t.text.compare(userIdName, Qt::CaseInsensitive) == 0
            || definition.Criteria.Find(t.text, QString()))
            continue;
        TCustomSqlField *criterion = definition.Criteria.Add();
        criterion->name = t.text;
        // Takes the token just before the placeholder: "=" stays "=", "between" becomes "Between",
        // and a placeholder that opens the text gets an empty operator.
        QString op = i > 0 ? tokens.at(i - 1).text.trimmed().toLower() : QString();
        if (!op.isEmpty())
            op[0] = op.at(0).toUpper();
        criterion->operator_ = op;
    }
}

} // namespace CustomReports
