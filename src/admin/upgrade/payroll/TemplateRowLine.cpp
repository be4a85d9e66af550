/*
 * Turns lines of text into bound SQL statements without running any of them. readFile cuts the
 * text into places and passes each statement line to readLine, which takes the number and the
 * verb, finds the verb in a table and lets its function read the remainder. These functions share
 * one Reader whose position only moves forward, so the order of their calls on it is the grammar
 * of the line. Names of tables and columns go into the SQL text, while values travel beside it in
 * a map under the placeholder names. Whatever does not fit ends in refuse, which throws with the
 * whole line in the message.
 */
#include "TemplateRowLine.h"

#include "engine/Errors.h"

#include <QStringList>

namespace PayrollRows {

namespace {

// Joins the quoted texts of one value and also starts the text that appendFile adds, so both
// produce the same line breaks.
const QString lineEnd = QStringLiteral("\r\n");

// A null that still carries its type: isNull() is true, but the variant is a string one, unlike a
// default-constructed QVariant.
QVariant nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}

QVariant nullNumber()
{
    return QVariant(QMetaType(QMetaType::Int));
}

// Being noreturn, it can stand as the last statement of a function that returns a value, as in
// deleteRows and readLine. Both texts are filled in by one arg call, so a "%2" inside the line
// itself is not taken for a placeholder.
[[noreturn]] void refuse(const QString &line, const QString &why)
{
    throw Engine::StateError(QStringLiteral("Payroll template row \"%1\": %2").arg(line, why));
}

// Reads the line left to right: words, texts in double quotes (a doubled quote inside stands
// for one), and the rest as it stands.
class Reader
{
public:
    explicit Reader(const QString &line) : m_line(line) {}

    bool atEnd()
    {
        skipBlanks();
        return m_at >= m_line.size();
    }
    // Blanks are passed over even when the answer is no. The test is for a prefix, not a whole
    // word.
    bool startsWith(QStringView text)
    {
        skipBlanks();
        return QStringView(m_line).mid(m_at).startsWith(text);
    }
    // The position passes the text only on a match, so a caller can try an optional part and go on
    // reading if it is not there.
    bool take(QStringView text)
    {
        if (!startsWith(text))
            return false;
        m_at += text.size();
        return true;
    }
    void expect(QStringView text)
    {
        if (!take(text))
            refuse(m_line, QStringLiteral("\"%1\" expected").arg(text));
    }
    // Up to the next blank or any of the stop characters.
    QString word(QStringView stops = u"")
    {
        // The stop character itself is not consumed; it stays for a following take. With "," as
        // stop, "Null, Sorted True" gives "Null" and leaves the comma next.
        skipBlanks();
        const qsizetype from = m_at;
        while (m_at < m_line.size() && m_line.at(m_at) != QLatin1Char(' ') && !stops.contains(m_line.at(m_at)))
            ++m_at;
        // An empty word is never returned. This also guarantees that each successful call moves
        // forward, which the loop in bracketed needs in order to end.
        if (m_at == from)
            refuse(m_line, QStringLiteral("a word expected"));
        return m_line.mid(from, m_at - from);
    }
    int number()
    {
        bool ok = false;
        // Stops at a comma or closing bracket so the number can stand directly before one. The
        // whole word must be an int: "12a", "1.5" and values beyond the int range are refused.
        const int value = word(u",)").toInt(&ok);
        if (!ok)
            refuse(m_line, QStringLiteral("a number expected"));
        return value;
    }
    bool atQuote() { return startsWith(u"\""); }
    // Reads "say ""hi""" with its outer quotes as say "hi": each doubled quote yields one, and the
    // first single quote closes the text. Blanks and commas inside are kept as they are.
    QString quoted()
    {
        expect(u"\"");
        QString text;
        while (true) {
            if (m_at >= m_line.size())
                refuse(m_line, QStringLiteral("a text is not closed"));
            const QChar c = m_line.at(m_at++);
            if (c == QLatin1Char('"')) {
                // The bound is checked before looking ahead because the closing quote may be the
                // last character of the line.
                if (m_at < m_line.size() && m_line.at(m_at) == QLatin1Char('"')) {
                    text += c;
                    ++m_at;
                    continue;
                }
                return text;
            }
            text += c;
        }
    }
    // Texts in a row are lines of one text.
    QString lines()
    {
        QStringList parts{quoted()};
        // Texts follow each other without a comma, but need a blank between them: quoted would
        // take two touching quotes for one quote inside the text.
        while (atQuote())
            parts << quoted();
        return parts.join(lineEnd);
    }
    // Takes everything up to the end, commas and quotes included, so nothing can be read after it.
    // The result is empty when only blanks are left.
    QString rest()
    {
        skipBlanks();
        const QString text = m_line.mid(m_at).trimmed();
        m_at = m_line.size();
        return text;
    }
    // A value after a column name: texts, Null, True, False or a number.
    QVariant value()
    {
        // Quotes are looked for first, so "Null" or "12" in quotes is a text and not a null or a
        // number.
        if (atQuote())
            return lines();
        // The comma stays unread, because assignments looks for it to decide whether another
        // column follows.
        const QString text = word(u",");
        // The comparison is case-sensitive; "null" would go on to the number test and be refused
        // there.
        if (text == QLatin1String("Null"))
            return nullText();
        if (text == QLatin1String("True") || text == QLatin1String("False"))
            return text == QLatin1String("True");
        bool ok = false;
        const int number = text.toInt(&ok);
        if (!ok)
            refuse(m_line, QStringLiteral("\"%1\" is no value").arg(text));
        return number;
    }
    // The whole line, not the unread part, for messages raised outside the class.
    const QString &line() const { return m_line; }

private:
    // Only the space character counts as a blank; a tab would become part of a word.
    void skipBlanks()
    {
        while (m_at < m_line.size() && m_line.at(m_at) == QLatin1Char(' '))
            ++m_at;
    }

    QString m_line;
    // Index of the next unread character, from 0 up to the length of the line, which means that
    // all is read.
    qsizetype m_at = 0;
};

// "Template/Dataset[/Field]" into the key values the statements bind.
QVariantMap keyOf(Reader &reader, bool withField)
{
    // The key is a single word, so its parts can hold neither blanks nor slashes. "T/D" gives two
    // parts and "T/D/F" three; another count than the caller asked for is refused.
    const QStringList parts = reader.word().split(QLatin1Char('/'));
    if (parts.size() != (withField ? 3 : 2))
        refuse(reader.line(), QStringLiteral("template/dataset%1 expected").arg(withField ? QStringLiteral("/field") : QString()));
    // The "Key" prefix keeps these values apart from assigned columns in the same map. A statement
    // can set TemplateId to a new value while its WHERE still looks for the old one.
    QVariantMap key{{QStringLiteral("KeyTemplate"), parts.at(0)}, {QStringLiteral("KeyDataset"), parts.at(1)}};
    if (withField)
        key.insert(QStringLiteral("KeyField"), parts.at(2));
    return key;
}

// The placeholder names must match those keyOf fills in.
const QString datasetKey = QStringLiteral("TemplateId = :KeyTemplate AND DatasetName = :KeyDataset");

// "Column value, Column value": the columns in their order and their values.
QStringList assignments(Reader &reader, QVariantMap &values)
{
    // The list is needed besides the map because QVariantMap sorts its keys, while the list keeps
    // the order of the line. At least one column is required, since the loop reads before it looks
    // for a comma.
    QStringList columns;
    do {
        const QString column = reader.word();
        columns << column;
        values.insert(column, reader.value());
    } while (reader.take(u","));
    return columns;
}

// The columns Name and File give "Name = :Name, File = :File"; each placeholder has the name under
// which assignments stored the value.
QString setList(const QStringList &columns)
{
    QStringList parts;
    for (const QString &column : columns)
        parts << column + QStringLiteral(" = :") + column;
    return parts.join(QStringLiteral(", "));
}

QString insertSql(const QString &table, const QStringList &columns)
{
    // The colon before %3 serves the first column and the separator brings the others: Id and Name
    // give "(Id, Name) VALUES (:Id, :Name)".
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
        .arg(table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
}

// The bracketed words of a field or rule entry, split at the commas.
QStringList bracketed(Reader &reader)
{
    // The bracket is optional. Without it the list is empty and the callers keep their defaults.
    if (!reader.take(u"("))
        return {};
    QString inside;
    // Words are gathered first and split at the commas afterwards, so an entry may consist of
    // several words. "(order 5, Pay Data, hidden)" becomes "order 5", "Pay Data" and "hidden". A
    // missing closing bracket is refused by word at the end of the line.
    while (!reader.take(u")"))
        inside += reader.word(u")") + QLatin1Char(' ');
    QStringList words;
    for (const QString &part : inside.split(QLatin1Char(',')))
        words << part.simplified();
    return words;
}

int numberAfter(const QString &word, QLatin1String prefix, const QString &line)
{
    bool ok = false;
    // The callers have already matched the prefix, so it is cut off by length alone: "order 12"
    // without its six characters leaves "12".
    const int value = word.mid(prefix.size()).trimmed().toInt(&ok);
    if (!ok)
        refuse(line, QStringLiteral("a number expected after \"%1\"").arg(prefix));
    return value;
}

// Name "Description" (order n, Category, HR id n, code list n, add new, hidden, editable,
// sorted, visible and read-only empty).
Statement field(Reader &reader)
{
    const QVariantMap key = keyOf(reader, false);
    // Holds a default for every column the insert names, so each field row is written with the
    // same columns and the bracket only overrides. The name and description are read inside the
    // braces, which works because C++ evaluates a braced list from left to right.
    QVariantMap row{{QStringLiteral("TemplateId"), key.value(QStringLiteral("KeyTemplate"))},
                    {QStringLiteral("DatasetName"), key.value(QStringLiteral("KeyDataset"))},
                    {QStringLiteral("FieldName"), reader.word()},
                    {QStringLiteral("FieldDescription"), reader.quoted()},
                    {QStringLiteral("DisplayOrder"), nullNumber()},
                    {QStringLiteral("DisplayCategoryId"), nullText()},
                    {QStringLiteral("HRFieldId"), nullNumber()},
                    {QStringLiteral("TableCode"), nullNumber()},
                    {QStringLiteral("AddNew"), QVariant(QMetaType(QMetaType::Bool))},
                    {QStringLiteral("VisibleToUser"), true},
                    {QStringLiteral("ReadOnly"), true},
                    {QStringLiteral("Sorted"), false}};
    // An entry that matches none of the settings becomes the display category, and a later one
    // replaces an earlier. The prefixes end in a blank, so a category such as "orders" is not
    // taken for an order.
    for (const QString &word : bracketed(reader)) {
        if (word.startsWith(QLatin1String("order ")))
            row[QStringLiteral("DisplayOrder")] = numberAfter(word, QLatin1String("order "), reader.line());
        else if (word.startsWith(QLatin1String("HR id ")))
            row[QStringLiteral("HRFieldId")] = numberAfter(word, QLatin1String("HR id "), reader.line());
        else if (word.startsWith(QLatin1String("code list ")))
            row[QStringLiteral("TableCode")] = numberAfter(word, QLatin1String("code list "), reader.line());
        else if (word == QLatin1String("add new"))
            row[QStringLiteral("AddNew")] = true;
        else if (word == QLatin1String("hidden"))
            row[QStringLiteral("VisibleToUser")] = false;
        else if (word == QLatin1String("editable"))
            row[QStringLiteral("ReadOnly")] = false;
        else if (word == QLatin1String("sorted"))
            row[QStringLiteral("Sorted")] = true;
        else if (word == QLatin1String("visible and read-only empty")) {
            // Both flags become null instead of true or false, which no combination of "hidden"
            // and "editable" can express.
            row[QStringLiteral("VisibleToUser")] = QVariant(QMetaType(QMetaType::Bool));
            row[QStringLiteral("ReadOnly")] = QVariant(QMetaType(QMetaType::Bool));
        } else
            row[QStringLiteral("DisplayCategoryId")] = word;
    }
    // keys() returns the columns sorted by name, which does no harm as values are bound by name.
    // The leading 0 is a placeholder that readLine replaces with the number of the line.
    return {0, Action::Run, insertSql(QStringLiteral("PLPayrollField"), row.keys()), {}, row};
}

// Field = "HR ids" (inactive, key list, shown, record n) ReferenceTableRule "pairs".
Statement rule(Reader &reader)
{
    const QVariantMap key = keyOf(reader, false);
    QVariantMap row{{QStringLiteral("TemplateId"), key.value(QStringLiteral("KeyTemplate"))},
                    {QStringLiteral("DatasetName"), key.value(QStringLiteral("KeyDataset"))},
                    {QStringLiteral("PayrollFields"), reader.word()},
                    {QStringLiteral("IsActive"), true},
                    {QStringLiteral("InPayrollKeysList"), false},
                    {QStringLiteral("DisplayInProc"), false},
                    {QStringLiteral("Rec"), 0},
                    {QStringLiteral("Lookup"), false},
                    {QStringLiteral("ReferenceTableRule"), nullText()}};
    // The name before it is read up to a blank, so the "=" must stand apart from it. HRFields is
    // added after the map is built because this sign has to be consumed in between.
    reader.expect(u"=");
    row.insert(QStringLiteral("HRFields"), reader.quoted());
    // Unlike in a field line, there is no free entry here, so an unknown one is refused.
    for (const QString &word : bracketed(reader)) {
        if (word == QLatin1String("inactive"))
            row[QStringLiteral("IsActive")] = false;
        else if (word == QLatin1String("key list"))
            row[QStringLiteral("InPayrollKeysList")] = true;
        else if (word == QLatin1String("shown"))
            row[QStringLiteral("DisplayInProc")] = true;
        else if (word.startsWith(QLatin1String("record ")))
            row[QStringLiteral("Rec")] = numberAfter(word, QLatin1String("record "), reader.line());
        else
            refuse(reader.line(), QStringLiteral("\"%1\" is no rule setting").arg(word));
    }
    // The last part is optional; the column stays null when it is absent.
    if (reader.take(u"ReferenceTableRule"))
        row[QStringLiteral("ReferenceTableRule")] = reader.quoted();
    return {0, Action::Run, insertSql(QStringLiteral("PLRule"), row.keys()), {}, row};
}

// Unit.Component order [open only].
Statement workDataset(Reader &reader)
{
    const QVariantMap key = keyOf(reader, false);
    const QStringList component = reader.word().split(QLatin1Char('.'));
    if (component.size() != 2)
        refuse(reader.line(), QStringLiteral("unit.component expected"));
    QVariantMap row{{QStringLiteral("TemplateId"), key.value(QStringLiteral("KeyTemplate"))},
                    {QStringLiteral("DatasetName"), key.value(QStringLiteral("KeyDataset"))},
                    {QStringLiteral("Unit"), component.at(0)},
                    {QStringLiteral("DelphiTable"), component.at(1)},
                    {QStringLiteral("TableOrder"), reader.number()}};
    // Read in a statement of its own after the order number, following the line. Whether the words
    // are there is itself the value of the column.
    row.insert(QStringLiteral("OpenOnly"), reader.take(u"open only"));
    return {0, Action::Run, insertSql(QStringLiteral("PLDelphiDatasets"), row.keys()), {}, row};
}

// employee|list keys|nokeys [query].
Statement dataset(Reader &reader)
{
    const QVariantMap key = keyOf(reader, false);
    const QString sub = reader.word();
    const QString keys = reader.word();
    if ((sub != QLatin1String("employee") && sub != QLatin1String("list"))
        || (keys != QLatin1String("keys") && keys != QLatin1String("nokeys")))
        refuse(reader.line(), QStringLiteral("employee|list keys|nokeys expected"));
    // The query stands unquoted at the end of the line and may contain blanks, commas and quotes.
    // When there is none, the column is set to null.
    const QString query = reader.rest();
    QVariantMap row{{QStringLiteral("TemplateId"), key.value(QStringLiteral("KeyTemplate"))},
                    {QStringLiteral("DatasetName"), key.value(QStringLiteral("KeyDataset"))},
                    {QStringLiteral("DatasetSql"), query.isEmpty() ? nullText() : QVariant(query)},
                    {QStringLiteral("IsEmployeeSub"), sub == QLatin1String("employee")},
                    {QStringLiteral("UseLinkingKeys"), keys == QLatin1String("keys")}};
    return {0, Action::Run, insertSql(QStringLiteral("PLProgramDataset"), row.keys()), {}, row};
}

Statement program(Reader &reader)
{
    QVariantMap row{{QStringLiteral("Id"), reader.word()}};
    // Only Id and the columns named in the line are listed, so any other column is left to the
    // table's own default.
    const QStringList columns = QStringList{QStringLiteral("Id")} + assignments(reader, row);
    return {0, Action::Run, insertSql(QStringLiteral("PLProgram"), columns), {}, row};
}

// New id, the id it copies, then the columns it sets itself.
Statement copyProgram(Reader &reader)
{
    static const QStringList copied{"UserInstructions", "DefaultDriver", "AllowCreate", "TemplateGenKey",
                                    "DSNCreateInfo", "DBTextCreateInfo", "DBFileFilter", "DBDefaultExt",
                                    "ProgramFileFilter", "ProgramDefaultExt", "File", "Registry"};
    // The order inside the braces is the order in the line: first the new id, then the one copied
    // from.
    QVariantMap values{{QStringLiteral("Id"), reader.word()}, {QStringLiteral("Source"), reader.word()}};
    reader.expect(u"Name");
    values.insert(QStringLiteral("Name"), reader.quoted());
    // %1 occurs twice and receives the same list both times, which keeps target and source columns
    // aligned. If no program has the source id, the SELECT yields nothing and no row is inserted.
    const QString sql = QStringLiteral("INSERT INTO PLProgram (Id, Name, %1) SELECT CAST(:Id AS VARCHAR(10)), "
                                       "CAST(:Name AS VARCHAR(30)), %1 FROM PLProgram WHERE Id = :Source")
                            .arg(copied.join(QStringLiteral(", ")));
    return {0, Action::Run, sql, {}, values};
}

Statement appendFile(Reader &reader)
{
    QVariantMap values{{QStringLiteral("Id"), reader.word()}};
    // The leading line break makes the addition start on a new line of File: the texts "a" and "b"
    // are added as a break, a, a break, b.
    values.insert(QStringLiteral("Tail"), lineEnd + reader.lines());
    return {0, Action::Run, QStringLiteral("UPDATE PLProgram SET File = File || :Tail WHERE Id = :Id"), {}, values};
}

Statement setProgram(Reader &reader)
{
    // The id goes under KeyId so that the line may also assign a new Id without changing which row
    // is looked for.
    QVariantMap values{{QStringLiteral("KeyId"), reader.word()}};
    const QStringList columns = assignments(reader, values);
    return {0, Action::Run, QStringLiteral("UPDATE PLProgram SET %1 WHERE Id = :KeyId").arg(setList(columns)), {}, values};
}

// The program of that name takes the new id.
Statement programId(Reader &reader)
{
    QVariantMap values{{QStringLiteral("Name"), reader.quoted()}, {QStringLiteral("Id"), reader.word()}};
    return {0, Action::Run, QStringLiteral("UPDATE PLProgram SET Id = :Id WHERE Name = :Name"), {}, values};
}

Statement templateRow(Reader &reader)
{
    QVariantMap row{{QStringLiteral("Id"), reader.word()}};
    row.insert(QStringLiteral("Name"), reader.quoted());
    row.insert(QStringLiteral("ProgramId"), reader.word());
    return {0, Action::Run, insertSql(QStringLiteral("PLTemplate"), {"Id", "Name", "ProgramId"}), {}, row};
}

Statement query(Reader &reader)
{
    QVariantMap values = keyOf(reader, false);
    values.insert(QStringLiteral("DatasetSql"), reader.rest());
    return {0, Action::Run, QStringLiteral("UPDATE PLProgramDataset SET DatasetSql = :DatasetSql WHERE ") + datasetKey,
            {}, values};
}

Statement replaceInQuery(Reader &reader)
{
    QVariantMap values = keyOf(reader, false);
    values.insert(QStringLiteral("From"), reader.quoted());
    values.insert(QStringLiteral("To"), reader.quoted());
    // There is no SQL to run; the action tells the runner what to do with the key and the two
    // texts, of which the first is searched for and the second put in its place.
    return {0, Action::ReplaceInQuery, {}, {}, values};
}

// One field's or rule's columns.
Statement setRow(Reader &reader, const QString &table, const QString &nameColumn)
{
    QVariantMap values = keyOf(reader, true);
    const QStringList columns = assignments(reader, values);
    // Serves both fields and rules, which differ only in the table and the column holding their
    // name. "setfield T/D/F DisplayOrder 4" sets DisplayOrder = :DisplayOrder where the dataset
    // key matches and FieldName = :KeyField.
    return {0, Action::Run,
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4 = :KeyField").arg(table, setList(columns), datasetKey, nameColumn),
            {}, values};
}

// The fields of a dataset from an order on move one place down: "> n" or ">= n".
Statement moveFields(Reader &reader)
{
    QVariantMap values = keyOf(reader, false);
    const QString comparison = reader.word();
    // An operator cannot be bound as a value and goes into the SQL text, so only these two are let
    // through.
    if (comparison != QLatin1String(">") && comparison != QLatin1String(">="))
        refuse(reader.line(), QStringLiteral("> or >= expected"));
    values.insert(QStringLiteral("Order"), reader.number());
    // ">= 3" turns orders 3 and 4 into 4 and 5 and frees 3, while "> 3" leaves 3 alone and frees
    // 4. Fields with a null order are not touched, as the comparison is not true for them.
    return {0, Action::Run,
            QStringLiteral("UPDATE PLPayrollField SET DisplayOrder = DisplayOrder + 1 WHERE %1 AND DisplayOrder %2 :Order")
                .arg(datasetKey, comparison),
            {}, values};
}

// What a template's rows are deleted from, by what the line names.
struct DeletedRows
{
    const char *word;
    const char *table;
    // The column compared with the first part of the target: the tables belonging to a template
    // refer to it by TemplateId, while templates and programs are found by their own Id.
    const char *templateColumn;
};
const DeletedRows deletedRows[] = {
    {"fields", "PLPayrollField", "TemplateId"}, {"rules", "PLRule", "TemplateId"},
    {"datasets", "PLProgramDataset", "TemplateId"}, {"work", "PLDelphiDatasets", "TemplateId"},
    {"template", "PLTemplate", "Id"}, {"program", "PLProgram", "Id"},
};

// "fields Template[/Dataset]" and the like.
Statement deleteRows(Reader &reader)
{
    const QString word = reader.word();
    const QStringList target = reader.word().split(QLatin1Char('/'));
    for (const DeletedRows &rows : deletedRows) {
        if (word != QLatin1String(rows.word))
            continue;
        QVariantMap values{{QStringLiteral("KeyTemplate"), target.at(0)}};
        QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = :KeyTemplate").arg(QLatin1String(rows.table), QLatin1String(rows.templateColumn));
        // A dataset after the slash narrows the deletion; "fields T" removes the fields of all
        // datasets of T, "fields T/D" those of D alone.
        if (target.size() == 2) {
            values.insert(QStringLiteral("KeyDataset"), target.at(1));
            sql += QStringLiteral(" AND DatasetName = :KeyDataset");
        }
        return {0, Action::Run, sql, {}, values};
    }
    refuse(reader.line(), QStringLiteral("\"%1\" is nothing to delete").arg(word));
}

// A display category, inserted when missing.
Statement category(Reader &reader)
{
    QVariantMap values{{QStringLiteral("Id"), reader.quoted()}};
    values.insert(QStringLiteral("Name"), reader.quoted());
    // Guard and insert share one map of values, so both use the same :Id.
    return {0, Action::RunWhenMissing,
            QStringLiteral("INSERT INTO PLDisplayCategory (Id, Name, LinkingKey) VALUES (:Id, :Name, '')"),
            QStringLiteral("SELECT Id FROM PLDisplayCategory WHERE Id = :Id"), values};
}

struct Verb
{
    const char *word;
    // A plain function pointer. The lambdas in the table capture nothing and therefore convert to
    // it, which lets setRow take its two extra arguments.
    Statement (*read)(Reader &);
};
// Verbs are compared as whole words, so their order here does not matter. A new verb needs its
// reading function and an entry.
const Verb verbs[] = {
    {"program", &program},
    {"copyprogram", &copyProgram},
    {"appendfile", &appendFile},
    {"setprogram", &setProgram},
    {"programid", &programId},
    {"template", &templateRow},
    {"dataset", &dataset},
    {"work", &workDataset},
    {"field", &field},
    {"rule", &rule},
    {"query", &query},
    {"replacein", &replaceInQuery},
    {"setfield", [](Reader &reader) { return setRow(reader, QStringLiteral("PLPayrollField"), QStringLiteral("FieldName")); }},
    {"setrule", [](Reader &reader) { return setRow(reader, QStringLiteral("PLRule"), QStringLiteral("PayrollFields")); }},
    {"move", &moveFields},
    {"delete", &deleteRows},
    {"category", &category},
};

} // namespace

Statement readLine(const QString &line)
{
    Reader reader(line);
    const int number = reader.number();
    const QString verb = reader.word();
    for (const Verb &known : verbs) {
        if (verb != QLatin1String(known.word))
            continue;
        Statement statement = known.read(reader);
        // A verb's function stops where its form ends, so a forgotten comma or a surplus word
        // shows up here and is refused instead of being dropped.
        if (!reader.atEnd())
            refuse(line, QStringLiteral("\"%1\" left over").arg(reader.rest()));
        statement.number = number;
        return statement;
    }
    refuse(line, QStringLiteral("\"%1\" is no known verb").arg(verb));
}

QList<Place> readFile(const QString &text)
{
    QList<Place> places;
    // Trimming also removes the carriage return that a split at the line feed leaves in files with
    // CR LF endings.
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('@'))) {
            bool ok = false;
            Place place;
            // The blank after the sign is optional: "@ 6" and "@6" both give step 6.
            place.step = line.mid(1).trimmed().toInt(&ok);
            places.append(place);
            if (!ok)
                refuse(line, QStringLiteral("a step expected"));
            continue;
        }
        if (places.isEmpty())
            refuse(line, QStringLiteral("a line before the first place"));
        // Statements keep the order of the file within their place. If a line cannot be read, the
        // exception leaves readFile and the caller gets none of the places.
        places.last().statements << readLine(line);
    }
    return places;
}

} // namespace PayrollRows
