/*
 * Builds connection texts from key and value pairs and takes them apart again. Both parsers share
 * the scanner pairsOf and differ only in the delimiters they pass and in whether blanks around
 * plain values are dropped. quoted is the writing counterpart of parse, so a value that compose
 * had to brace is read back unchanged. qtDatabaseName uses both directions: it parses a text,
 * moves the data source to the front and composes the rest.
 */
#include "OdbcConnectionText.h"

#include "engine/Errors.h"

namespace OdbcConnectionText {

namespace {

bool sameKey(const QString &key, const char *name)
{
    return key.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

QString quoted(const QString &value)
{
    static const QString special = QStringLiteral(";{}=");
    // Surrounding blanks count as special because only braces mark them as part of the value. With
    // its closing brace doubled, "a}b" is written as "{a}}b}".
    const bool needsBraces = value != value.trimmed()
                             || std::any_of(value.cbegin(), value.cend(), [](QChar c) { return special.contains(c); });
    if (!needsBraces)
        return value;
    QString braced = value;
    braced.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

QString compose(const Attributes &attributes)
{
    QStringList parts;
    for (const auto &attribute : attributes)
        parts << attribute.first + QLatin1Char('=') + quoted(attribute.second);
    return parts.join(QLatin1Char(';'));
}

namespace {

// Name=value pairs split at ";". A value that starts with one of the openers runs to its closer
// (a doubled closer stands for one) and loses both.
Attributes pairsOf(const QString &text, const QList<QPair<QChar, QChar>> &delimiters, bool trimPlain)
{
    Attributes attributes;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), pos);
        // Without a further "=" there is no pair left, so a trailing ";" or stray text is dropped.
        if (equals < 0)
            break;
        const QString key = text.mid(pos, equals - pos).trimmed();
        pos = equals + 1;
        // Blanks must be skipped before the opener is looked for, or the quote in 'Key= "v"' would
        // be taken as part of a plain value.
        if (trimPlain) {
            while (pos < text.size() && text.at(pos) == u' ')
                ++pos;
        }
        const auto delimiter = std::find_if(delimiters.cbegin(), delimiters.cend(), [&](const auto &pair) {
            return pos < text.size() && text.at(pos) == pair.first;
        });
        QString value;
        if (delimiter != delimiters.cend()) {
            const QChar closer = delimiter->second;
            // Starts behind the opener and stops behind the single closer. With braces, "{a}}b}"
            // yields "a}b": the first "}" is followed by another and adds one, the last ends the
            // value. A value with no closer runs to the end of the text.
            for (++pos; pos < text.size(); ++pos) {
                if (text.at(pos) == closer) {
                    if (pos + 1 < text.size() && text.at(pos + 1) == closer) {
                        value += closer;
                        ++pos;
                        continue;
                    }
                    ++pos;
                    break;
                }
                value += text.at(pos);
            }
        }
        // The search begins behind a delimited value, so a ";" inside it does not split the pair;
        // whatever stands between the closer and the next ";" is skipped.
        const qsizetype end = text.indexOf(QLatin1Char(';'), pos);
        if (delimiter == delimiters.cend()) {
            value = text.mid(pos, (end < 0 ? text.size() : end) - pos);
            if (trimPlain)
                value = value.trimmed();
        }
        pos = end < 0 ? text.size() : end + 1;
        if (!key.isEmpty())
            attributes.append({key, value});
    }
    return attributes;
}

} // namespace

Attributes parse(const QString &text)
{
    // Blanks are kept here: "UID= ann" gives " ann", which compose would put in braces.
    return pairsOf(text, {{u'{', u'}'}}, false);
}

Attributes parseInitString(const QString &text)
{
    return pairsOf(text, {{u'"', u'"'}, {u'\'', u'\''}}, true);
}

QString forDataSource(const QString &dataSource, const QString &userName, const QString &password, bool useCredentials)
{
    Attributes attributes{{QStringLiteral("DSN"), dataSource}};
    // Without the flag, a user name or password passed in is ignored; with it both keys are
    // written, even when empty.
    if (useCredentials) {
        attributes.append({QStringLiteral("UID"), userName});
        attributes.append({QStringLiteral("PWD"), password});
    }
    return compose(attributes);
}

QString qtDatabaseName(const QString &connectionText)
{
    if (connectionText.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        throw Engine::EngineError(QStringLiteral("The ODBC connection text cannot hold \".dsn\""));
    if (connectionText.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
        || connectionText.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return connectionText;
    // The driver puts "DSN=" in front itself: the data source goes first, without its key.
    Attributes attributes = parse(connectionText);
    // "UID=ann;DSN=Pay" becomes "Pay;UID=ann". Only the first DSN entry is taken out, and the
    // others keep their order.
    const auto dsn = std::find_if(attributes.begin(), attributes.end(),
                                  [](const auto &attribute) { return sameKey(attribute.first, "DSN"); });
    QString name;
    if (dsn != attributes.end()) {
        name = dsn->second;
        attributes.erase(dsn);
    }
    // Composing afresh normalises the quoting, so braces a value does not need disappear:
    // "PWD={abc}" comes out as "PWD=abc".
    const QString rest = compose(attributes);
    return quoted(name) + (rest.isEmpty() ? QString() : QLatin1Char(';') + rest);
}

} // namespace OdbcConnectionText
