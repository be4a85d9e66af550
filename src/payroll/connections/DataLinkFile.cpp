#include "DataLinkFile.h"

#include "OdbcConnectionText.h"

#include "engine/Errors.h"

#include <QFile>

namespace DataLinkFile {

namespace {

QString decoded(const QByteArray &bytes)
{
    if (bytes.startsWith("\xff\xfe")) {
        const QByteArray units = bytes.mid(2);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(units.constData()), units.size() / 2);
    }
    if (bytes.startsWith("\xef\xbb\xbf"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

// An OLE DB initialisation string: values may stand in double or single quotes.
QList<QPair<QString, QString>> initPairs(const QString &text)
{
    QList<QPair<QString, QString>> pairs;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), pos);
        if (equals < 0)
            break;
        const QString key = text.mid(pos, equals - pos).trimmed();
        pos = equals + 1;
        while (pos < text.size() && text.at(pos) == u' ')
            ++pos;
        QString value;
        if (pos < text.size() && (text.at(pos) == u'"' || text.at(pos) == u'\'')) {
            const QChar quote = text.at(pos++);
            while (pos < text.size()) {
                if (text.at(pos) == quote) {
                    if (pos + 1 < text.size() && text.at(pos + 1) == quote) {
                        value += quote;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                value += text.at(pos++);
            }
            const qsizetype end = text.indexOf(QLatin1Char(';'), pos);
            pos = end < 0 ? text.size() : end + 1;
        } else {
            const qsizetype end = text.indexOf(QLatin1Char(';'), pos);
            value = text.mid(pos, (end < 0 ? text.size() : end) - pos).trimmed();
            pos = end < 0 ? text.size() : end + 1;
        }
        pairs.append({key, value});
    }
    return pairs;
}

QString valueOf(const QList<QPair<QString, QString>> &pairs, const char *key)
{
    for (const auto &pair : pairs) {
        if (pair.first.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return {};
}

} // namespace

QString InitString(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Engine::EngineError(QStringLiteral("%1 cannot be read: %2").arg(fileName, file.errorString()));
    const QStringList lines = decoded(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        return line;
    }
    throw Engine::EngineError(QStringLiteral("%1 holds no connection").arg(fileName));
}

QString OdbcText(const QString &initString)
{
    const auto pairs = initPairs(initString);
    if (!valueOf(pairs, "Provider").startsWith(QLatin1String("MSDASQL"), Qt::CaseInsensitive))
        return initString;
    if (const QString extended = valueOf(pairs, "Extended Properties"); !extended.isEmpty())
        return extended;
    OdbcConnectionText::Attributes attributes{{QStringLiteral("DSN"), valueOf(pairs, "Data Source")}};
    for (const auto &[from, to] : {std::pair{"User ID", "UID"}, std::pair{"Password", "PWD"}}) {
        if (const QString value = valueOf(pairs, from); !value.isEmpty())
            attributes.append({QLatin1String(to), value});
    }
    return OdbcConnectionText::compose(attributes);
}

} // namespace DataLinkFile
