/*
 * Turns a data-link file into ODBC connection text in two independent steps. InitString decodes
 * the file's bytes and returns the first line that is not blank, a comment or a section header.
 * OdbcText takes such a string, splits it into pairs with OdbcConnectionText and rewrites it only
 * when the provider is the ODBC one. No state is kept between calls.
 */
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
        // The length counts 16-bit units, not bytes, hence the halving: 40 bytes after the mark
        // give 20 units.
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(units.constData()), units.size() / 2);
    }
    if (bytes.startsWith("\xef\xbb\xbf"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

QString valueOf(const OdbcConnectionText::Attributes &pairs, const char *key)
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
        // Splitting at the line feed leaves a carriage return on Windows lines; trimming removes
        // it before the tests.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        return line;
    }
    throw Engine::EngineError(QStringLiteral("%1 holds no connection").arg(fileName));
}

QString OdbcText(const QString &initString)
{
    const auto pairs = OdbcConnectionText::parseInitString(initString);
    // A prefix test, so a versioned name such as "MSDASQL.1" matches too.
    if (!valueOf(pairs, "Provider").startsWith(QLatin1String("MSDASQL"), Qt::CaseInsensitive))
        return initString;
    if (const QString extended = valueOf(pairs, "Extended Properties"); !extended.isEmpty())
        return extended;
    // "Data Source=Pay;User ID=ann" becomes "DSN=Pay;UID=ann"; an empty user or password is left
    // out.
    OdbcConnectionText::Attributes attributes{{QStringLiteral("DSN"), valueOf(pairs, "Data Source")}};
    for (const auto &[from, to] : {std::pair{"User ID", "UID"}, std::pair{"Password", "PWD"}}) {
        if (const QString value = valueOf(pairs, from); !value.isEmpty())
            attributes.append({QLatin1String(to), value});
    }
    return OdbcConnectionText::compose(attributes);
}

} // namespace DataLinkFile
