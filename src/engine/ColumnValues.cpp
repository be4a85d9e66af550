#include "ColumnValues.h"

#include <QDateTime>
#include <QRegularExpression>

namespace Engine::ColumnValues {

QVariant fromColumn(FieldType type, const QVariant &stored)
{
    if (stored.isNull())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return stored.toString();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return stored.toLongLong();
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return stored.toDouble();
    case FieldType::Boolean:
        return stored.typeId() == QMetaType::QString ? QVariant(stored.toString() == QLatin1String("1") || stored.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                                                     : QVariant(stored.toBool());
    case FieldType::Date:
        return stored.typeId() == QMetaType::QDate ? stored : QVariant(QDate::fromString(stored.toString().left(10), Qt::ISODate));
    case FieldType::Time:
        return stored.typeId() == QMetaType::QTime ? stored : QVariant(QTime::fromString(stored.toString(), Qt::ISODateWithMs));
    case FieldType::DateTime:
        return stored.typeId() == QMetaType::QDateTime ? stored : QVariant(QDateTime::fromString(stored.toString(), Qt::ISODateWithMs));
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
