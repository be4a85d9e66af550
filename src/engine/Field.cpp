/*
 * Gives typed access to one slot of a dataset's current record. Reads fetch the stored form from
 * the DataSet, turn it into the field's value with fromStorage, and then convert to the requested
 * type; the typed setters all pass through setValue, which hands the value to the DataSet. The
 * field holds no value itself, so reading or writing one needs a non-null dataset.
 */
#include "Field.h"

#include "DataSet.h"
#include "Errors.h"
#include "FieldConversion.h"

#include <cmath>

namespace Engine {

namespace Conv = FieldConversion;

Field::Field(DataSet *dataSet, const QString &fieldName, FieldType type, int size, FieldKind kind)
    : m_dataSet(dataSet)
    , m_fieldName(fieldName)
    , m_type(type)
    , m_kind(kind)
    , m_size(size)
{
}

Field::~Field() = default;

void Field::setFieldName(const QString &name)
{
    // The name check applies once the field has an index in its dataset. Finding the field itself
    // is no clash, so setting its present name again passes. The reindexing must follow the
    // assignment, or the dataset would index the former name.
    if (m_dataSet && m_index >= 0) {
        const Field *other = m_dataSet->findField(name);
        if (other && other != this)
            throw EngineError(QStringLiteral("Duplicate field name '%1' in %2").arg(name, m_dataSet->description()));
    }
    m_fieldName = name;
    if (m_dataSet && m_index >= 0)
        m_dataSet->reindexFields();
}

QVariant Field::value() const
{
    return Conv::fromStorage(m_type, m_dataSet->currentValue(*this));
}

void Field::setValue(const QVariant &value)
{
    m_dataSet->setCurrentValue(*this, value);
}

QVariant Field::oldValue() const
{
    return Conv::fromStorage(m_type, m_dataSet->currentOldValue(*this));
}

bool Field::isNull() const
{
    return Conv::isNull(m_dataSet->currentValue(*this));
}

void Field::clear()
{
    setValue(QVariant());
}

QString Field::asString() const { return Conv::text(value()); }
void Field::setAsString(const QString &text) { setValue(text); }

qint64 Field::asInteger() const { return Conv::integer(value(), m_fieldName); }
void Field::setAsInteger(qint64 value) { setValue(qlonglong(value)); }

double Field::asFloat() const { return Conv::number(value(), m_fieldName); }
void Field::setAsFloat(double value) { setValue(value); }

double Field::asCurrency() const { return double(asCurrencyScaled()) / CurrencyScale; }
void Field::setAsCurrency(double value) { setValue(value); }

qint64 Field::asCurrencyScaled() const
{
    // The stored Currency value is already the scaled integer, so it is returned without a detour
    // through double. Other types are scaled and rounded here, halves away from zero.
    if (m_type == FieldType::Currency) {
        const QVariant stored = m_dataSet->currentValue(*this);
        return Conv::isNull(stored) ? 0 : stored.toLongLong();
    }
    return std::llround(asFloat() * CurrencyScale);
}

bool Field::asBoolean() const { return Conv::boolean(value(), m_fieldName); }
void Field::setAsBoolean(bool value) { setValue(value); }

QDateTime Field::asDateTime() const { return Conv::dateTime(value(), m_fieldName); }
void Field::setAsDateTime(const QDateTime &value) { setValue(value); }

QDate Field::asDate() const { return asDateTime().date(); }
void Field::setAsDate(const QDate &value) { setValue(value); }

QByteArray Field::asBytes() const { return Conv::bytes(value()); }
void Field::setAsBytes(const QByteArray &value) { setValue(value); }

QVariant Field::convert(const QVariant &value) const
{
    return Conv::toFieldValue(value, Conv::Target{m_type, m_size, m_fieldName});
}

} // namespace Engine
