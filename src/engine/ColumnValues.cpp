#include "ColumnValues.h"

#include <QDateTime>
#include <QRegularExpression>

namespace Engine::ColumnValues {

namespace {
// The ISO forms the engine writes, read without the general parser (a wide table has many date
// columns, and this runs for each of them on every row read).
int digits(QStringView text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

QDate isoDate(QStringView text)
{
    if (text.size() >= 10 && text[4] == u'-' && text[7] == u'-') {
        const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
        if (year >= 0 && month >= 0 && day >= 0)
            return QDate(year, month, day);
    }
    return QDate::fromString(text.left(10).toString(), Qt::ISODate);
}

QTime isoTime(QStringView text)
{
    if (text.size() >= 8 && text[2] == u':' && text[5] == u':') {
        const int hour = digits(text, 0, 2), minute = digits(text, 3, 2), second = digits(text, 6, 2);
        const int ms = text.size() >= 12 && text[8] == u'.' ? digits(text, 9, 3) : 0;
        if (hour >= 0 && minute >= 0 && second >= 0 && ms >= 0)
            return QTime(hour, minute, second, ms);
    }
    return QTime::fromString(text.toString(), Qt::ISODateWithMs);
}

QDateTime isoDateTime(QStringView text)
{
    if (text.size() >= 19 && (text[10] == u'T' || text[10] == u' ')) {
        const QDate date = isoDate(text.left(10));
        const QTime time = isoTime(text.mid(11));
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    return QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
}
} // namespace

QVariant fromColumn(FieldType type, const QVariant &stored)
{
    if (stored.isNull())
        return {};
    const int have = stored.typeId();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return have == QMetaType::QString ? stored : QVariant(stored.toString());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return have == QMetaType::LongLong ? stored : QVariant(stored.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return have == QMetaType::Double ? stored : QVariant(stored.toDouble());
    case FieldType::Boolean:
        return stored.typeId() == QMetaType::QString ? QVariant(stored.toString() == QLatin1String("1") || stored.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                                                     : QVariant(stored.toBool());
    case FieldType::Date:
        return have == QMetaType::QDate ? stored : QVariant(isoDate(stored.toString()));
    case FieldType::Time:
        return have == QMetaType::QTime ? stored : QVariant(isoTime(stored.toString()));
    case FieldType::DateTime:
        return have == QMetaType::QDateTime ? stored : QVariant(isoDateTime(stored.toString()));
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic:
        return stored.toByteArray();
    case FieldType::Unknown:
        break;
    }
    return stored;
}

QVariant toColumn(FieldType type, const QVariant &value, Backend backend)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::Boolean:
        return backend == Backend::SQLite ? QVariant(int(value.toBool())) : QVariant(value.toBool());
    // Fixed text forms on SQLite, so that SQL compares them in order; the same forms the driver
    // writes for bound dates, as the filters bind them.
    case FieldType::Date:
        return backend == Backend::SQLite ? QVariant(value.toDate().toString(Qt::ISODate)) : QVariant(value.toDate());
    case FieldType::Time:
        return backend == Backend::SQLite ? QVariant(value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")))
                                          : QVariant(value.toTime());
    case FieldType::DateTime:
        return backend == Backend::SQLite ? QVariant(value.toDateTime().toString(Qt::ISODateWithMs)) : QVariant(value.toDateTime());
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic:
        return value.toByteArray();
    default:
        return value;
    }
}

QVariant fromDefault(FieldType type, const QString &defaultText)
{
    QString text = defaultText.trimmed();
    // PostgreSQL shows casts ('N'::character varying) and SQLite keeps brackets.
    static const QRegularExpression cast(QStringLiteral("::[a-z ]+(\\(\\d+(,\\d+)?\\))?$"));
    text.remove(cast);
    while (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = text.mid(1, text.size() - 2).trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    const QString upper = text.toUpper();
    if (upper.contains(QLatin1String("CURRENT_DATE")) || upper.startsWith(QLatin1String("DATE('NOW'")))
        return QDate::currentDate();
    if (upper.contains(QLatin1String("LOCALTIMESTAMP")) || upper.contains(QLatin1String("CURRENT_TIMESTAMP"))
        || upper.startsWith(QLatin1String("STRFTIME(")) || upper == QLatin1String("NOW()"))
        return QDateTime::currentDateTime();
    if (upper.contains(QLatin1String("LOCALTIME")) || upper.contains(QLatin1String("CURRENT_TIME"))
        || upper.startsWith(QLatin1String("TIME('NOW'")))
        return QTime::currentTime();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\''))) {
        text = text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        return fromColumn(type, text);
    }
    if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE"))
        return upper == QLatin1String("TRUE");
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
        return {};
    if (type == FieldType::Boolean)
        return number != 0;
    return fromColumn(type, isTextType(type) ? QVariant(text) : QVariant(number));
}

} // namespace Engine::ColumnValues
