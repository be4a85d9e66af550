/*
 * Converts a report definition between XML text and memory, and keeps its ordered list of
 * criteria. Loading parses the whole text into a tree of nodes and then copies the known elements
 * into the fields, so a parse error comes before the first change. Saving appends the elements to
 * a string by hand. Both directions walk one attribute table, so a criterion attribute added there
 * is both read and written. SQL is a list of lines in memory and text with line breaks in the XML.
 */
#include "CustomReportSql.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace CustomReports {

// ---- the criteria list ----

TCustomSqlField *TCustomSqlFields::Add()
{
    // Criteria are separate heap objects, so a pointer handed out stays valid while the vector
    // grows. It ends when that criterion is deleted or the list is cleared.
    m_items.push_back(std::make_unique<TCustomSqlField>());
    return m_items.back().get();
}

void TCustomSqlFields::Clear()
{
    m_items.clear();
}

void TCustomSqlFields::Delete(int index)
{
    // An index out of range is ignored. After a removal the later criteria move down by one, so
    // indexes kept from before no longer fit.
    if (index >= 0 && index < Count())
        m_items.erase(m_items.begin() + index);
}

TCustomSqlField *TCustomSqlFields::Find(const QString &name, const QString &alias) const
{
    for (const auto &item : m_items)
        if (item->name == name && item->alias == alias)
            return item.get();
    return nullptr;
}

TCustomSqlField *TCustomSqlFields::GetItem(int index) const
{
    return index >= 0 && index < Count() ? m_items.at(size_t(index)).get() : nullptr;
}

QString joinSqlLines(const QStringList &lines)
{
    QString text;
    // The lines "a" and "b" give a CR LF b CR LF. An empty list gives empty text, while a list of
    // one blank line gives a single CR LF.
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

QStringList splitSqlLines(const QString &text)
{
    // CR LF stands first among the alternatives so that the pair counts as one break, not two. A
    // lone LF must be accepted as well, because an XML reader turns CR LF inside text into LF.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(lineBreak);
    // One empty tail is dropped, so blank lines at the end survive: "a", break, break splits into
    // "a", "", "" and gives "a" and one blank line. This makes it the inverse of joinSqlLines.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {

// The attributes of a criterion, in the order they are written.
struct CriterionAttribute
{
    const char *name;
    QString TCustomSqlField::*field;
};

// The names are the stored format, so changing one makes existing definitions lose that attribute
// on loading. The order matters for writing alone, since reading looks attributes up by name.
const CriterionAttribute criterionAttributes[] = {
    {"name", &TCustomSqlField::name},
    {"description", &TCustomSqlField::description},
    {"operator", &TCustomSqlField::operator_},
    {"data_type", &TCustomSqlField::data_type},
    {"value", &TCustomSqlField::value},
    {"allow_all", &TCustomSqlField::allow_all},
    {"alias", &TCustomSqlField::alias},
    {"lookup_sql", &TCustomSqlField::lookup_sql},
    {"key_field", &TCustomSqlField::key_field},
    {"list_fields", &TCustomSqlField::list_fields},
};

const char *const crlf = "\r\n";

// ---- writing ----

QString escaped(const QString &text)
{
    // Quotes are escaped along with the markup characters so that one routine serves attribute
    // values and element text. A pound sign, code 163, becomes the reference with hex a3. Line
    // breaks pass through unchanged.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("&quot;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default:
            // Latin-1 codes as two-digit references; anything beyond as a longer one, so the
            // text stays plain ASCII and nothing is lost.
            if (c.unicode() >= 128)
                out += QLatin1String("&#x") + QString::number(c.unicode(), 16).rightJustified(2, u'0')
                       + QLatin1Char(';');
            else
                out += c;
        }
    }
    return out;
}

class Writer
{
public:
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");

    void empty(int level, const char *name, const QList<std::pair<const char *, QString>> &attributes = {})
    {
        indent(level);
        text += QLatin1Char('<') + QLatin1String(name);
        for (const auto &[attribute, value] : attributes)
            text += QLatin1Char(' ') + QLatin1String(attribute) + QLatin1String("=\"") + escaped(value)
                    + QLatin1Char('"');
        text += QLatin1String("/>") + QLatin1String(crlf);
    }
    void withText(int level, const char *name, const QString &content)
    {
        // Empty content becomes a self-closing element, which loads as an empty text again.
        if (content.isEmpty())
            return empty(level, name);
        // The indent goes before the start tag and no break is put around the content, because
        // white space inside the element would become part of the SQL on loading.
        indent(level);
        text += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>') + escaped(content) + QLatin1String("</")
                + QLatin1String(name) + QLatin1Char('>') + QLatin1String(crlf);
    }
    void open(int level, const char *name)
    {
        indent(level);
        text += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>') + QLatin1String(crlf);
    }
    void close(int level, const char *name)
    {
        indent(level);
        text += QLatin1String("</") + QLatin1String(name) + QLatin1Char('>') + QLatin1String(crlf);
    }

private:
    void indent(int level) { text += QString(level * 2, u' '); }
};

// ---- reading ----

// The parsed document, only as deep as the definition needs.
struct Node
{
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    std::vector<Node> children;

    const Node *child(const char *childName) const
    {
        for (const Node &c : children)
            if (c.name == QLatin1String(childName))
                return &c;
        return nullptr;
    }
    QString attribute(const char *attributeName) const
    {
        return attributes.value(QLatin1String(attributeName)).toString();
    }
};

// Expects the reader on a start element and returns once it has consumed the matching end element.
// Nested elements are consumed by the recursion, so the end element that stops this loop is the
// node's own.
void readElement(QXmlStreamReader &reader, Node &node)
{
    node.name = reader.name().toString();
    node.attributes = reader.attributes();
    // The error test is needed because after a syntax error no end element arrives, and the loop
    // would not finish.
    while (reader.readNext() != QXmlStreamReader::EndElement && !reader.hasError()) {
        if (reader.isStartElement()) {
            node.children.emplace_back();
            readElement(reader, node.children.back());
        } else if (reader.isCharacters()) {
            // Text can arrive in several pieces, for example around a child element or a CDATA
            // section, so it is appended rather than assigned.
            node.text += reader.text();
        }
    }
}

Node parse(const QString &text)
{
    QXmlStreamReader reader(text);
    Node root;
    bool found = false;
    // Reading goes on to the end of the document after the root is complete, so that malformed
    // content behind it is refused too.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            readElement(reader, root);
            found = true;
        }
    }
    // Raising the error on the reader sends a missing root through the same message, with line and
    // column, as a syntax error.
    if (!reader.hasError() && !found)
        reader.raiseError(QStringLiteral("The document has no root element."));
    if (reader.hasError())
        throw DefinitionError(QStringLiteral("%1 (line %2, column %3)")
                                  .arg(reader.errorString())
                                  .arg(reader.lineNumber())
                                  .arg(reader.columnNumber()));
    return root;
}

QStringList sqlText(const Node *node)
{
    // A missing element and an empty one both give an empty list.
    return node ? splitSqlLines(node->text) : QStringList();
}

} // namespace

void TCustomReportSql::LoadFromXml(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String(crlf))
        return;
    const Node root = parse(text);
    // The loop below appends, so without this a second load would add its criteria to those of the
    // first.
    Criteria.Clear();
    if (const Node *settings = root.child("report_settings")) {
        Description = settings->attribute("description");
        MenuCategory = settings->attribute("menu_category");
        DataView = settings->attribute("data_view");
    }
    SetupSql = sqlText(root.child("setup_sql"));
    if (const Node *report = root.child("report_sql")) {
        ReportSql = sqlText(report->child("sql"));
        if (const Node *where = report->child("where"))
            for (const Node &element : where->children) {
                // Each child of the where element becomes a criterion, whatever its element name.
                // An attribute that is absent leaves the field empty.
                TCustomSqlField *criterion = Criteria.Add();
                for (const CriterionAttribute &a : criterionAttributes)
                    criterion->*a.field = element.attribute(a.name);
            }
    }
    PostSql = sqlText(root.child("post_sql"));
}

QString TCustomReportSql::SaveToXml() const
{
    Writer w;
    w.open(0, "settings");
    w.empty(1, "report_settings", {{"description", Description}, {"menu_category", MenuCategory}, {"data_view", DataView}});
    w.withText(1, "setup_sql", joinSqlLines(SetupSql));
    w.open(1, "report_sql");
    // No criteria are written as a self-closing where element, which loads as an empty list.
    if (Criteria.Count() == 0) {
        w.empty(2, "where");
    } else {
        w.open(2, "where");
        for (int i = 0; i < Criteria.Count(); ++i) {
            QList<std::pair<const char *, QString>> attributes;
            for (const CriterionAttribute &a : criterionAttributes)
                attributes.append({a.name, Criteria.GetItem(i)->*a.field});
            w.empty(3, "criteria", attributes);
        }
        w.close(2, "where");
    }
    w.withText(2, "sql", joinSqlLines(ReportSql));
    w.close(1, "report_sql");
    w.withText(1, "post_sql", joinSqlLines(PostSql));
    w.close(0, "settings");
    return w.text;
}

void TCustomReportSql::Clear()
{
    SetupSql.clear();
    ReportSql.clear();
    PostSql.clear();
    Criteria.Clear();
}

} // namespace CustomReports
