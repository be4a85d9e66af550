#pragma once

#include "Types.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace Engine {

class DataSet;

// One column of a dataset's current record. The values live in the dataset's record buffer; a
// field is a typed view on one slot of it, with the conversions of the old class library
// (text is cut to the declared size, an empty text sets a numeric field to null, ...).
class Field
{
public:
    Field(DataSet *dataSet, const QString &fieldName, FieldType type, int size = 0,
          FieldKind kind = FieldKind::Data);
    ~Field();
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    DataSet *dataSet() const { return m_dataSet; }
    int index() const { return m_index; }

    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // The component name the program knows the field by (for instance "TStaffSurname").
    const QString &componentName() const { return m_componentName; }
    void setComponentName(const QString &name) { m_componentName = name; }

    FieldType dataType() const { return m_type; }
    FieldKind fieldKind() const { return m_kind; }
    bool isCalculated() const { return m_kind == FieldKind::Calculated; }
    bool isLookup() const { return m_kind == FieldKind::Lookup; }
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }

    // Value of the current record; an invalid QVariant is null.
    QVariant value() const;
    void setValue(const QVariant &value);
    // The value the record had before the current edit (the stored one while browsing).
    QVariant oldValue() const;
    bool isNull() const;
    void clear();

    QString asString() const;
    void setAsString(const QString &text);
    qint64 asInteger() const;
    void setAsInteger(qint64 value);
    double asFloat() const;
    void setAsFloat(double value);
    // Currency as a double in the caller's units; asCurrencyScaled gives the exact scaled integer.
    double asCurrency() const;
    void setAsCurrency(double value);
    qint64 asCurrencyScaled() const;
    bool asBoolean() const;
    void setAsBoolean(bool value);
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &value);
    QDate asDate() const;
    void setAsDate(const QDate &value);
    QByteArray asBytes() const;
    void setAsBytes(const QByteArray &value);

    // Converts a value to this field's type (text cut to size); throws ConversionError naming the field.
    QVariant convert(const QVariant &value) const;

    // Presentation and rules.
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int width) { m_displayWidth = width; }
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    int alignment() const { return m_alignment; } // 0 left, 1 right, 2 centre
    void setAlignment(int alignment) { m_alignment = alignment; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // "Table.Column" the value came from (queries), or empty.
    const QString &origin() const { return m_origin; }
    void setOrigin(const QString &origin) { m_origin = origin; }

    // Lookup fields: the value of lookupResultField in lookupDataSet where lookupKeyFields match
    // this dataset's keyFields (';' lists).
    DataSet *lookupDataSet = nullptr;
    QString keyFields;
    QString lookupKeyFields;
    QString lookupResultField;

    // Events. onValidate may throw to refuse a value; onChange runs after the value is stored.
    std::function<void(Field &)> onValidate;
    std::function<void(Field &)> onChange;

private:
    friend class DataSet;
    DataSet *m_dataSet;
    int m_index = -1;
    QString m_fieldName;
    QString m_componentName;
    FieldType m_type;
    FieldKind m_kind;
    int m_size;
    QString m_displayLabel;
    int m_displayWidth = 0;
    QString m_displayFormat;
    int m_alignment = 0;
    int m_tag = 0;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_visible = true;
    QString m_origin;
};

} // namespace Engine
