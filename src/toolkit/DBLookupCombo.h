#pragma once

#include "DataAware.h"

#include <QComboBox>

class QStandardItemModel;

namespace Toolkit {

// Lookup combo: the field holds a key of the lookup dataset (lookupField), the box shows the
// first of the display fields and drops down a list with all of them. Typed text that matches
// no row raises notInList; a handler that adds the entry sets *accept, and the box then picks
// the new row (or, for lists that store their text, stores the text). Refused text goes back
// to the stored value.
class DBLookupCombo : public QComboBox, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBLookupCombo(QWidget *parent = nullptr);

    Engine::DataSet *lookupDataSet() const { return m_lookup; }
    void setLookupDataSet(Engine::DataSet *dataSet);
    const QString &lookupField() const { return m_lookupField; }
    void setLookupField(const QString &field);
    const QStringList &displayFields() const { return m_displayFields; }
    void setDisplayFields(const QStringList &fields);

    // The chosen key as text, also without a data source.
    QString value() const { return m_value; }
    void setValue(const QString &key);

    // Re-reads the lookup rows (after an entry was added).
    void refreshList();
    // Takes typed text as if the user had left the box.
    void commitText(const QString &text);

signals:
    void notInList(const QString &text, bool *accept);
    void valueChanged(const QString &key);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    void showKey(const QString &key);
    int rowOfText(const QString &text) const;
    int rowOfKey(const QString &key) const;
    bool store(const QVariant &key);
    void commitTyped();
    // Columns as wide as their headers and texts, the drop-down as wide as its columns.
    void fitListColumns();

    QStandardItemModel *m_items;
    Engine::DataSet *m_lookup = nullptr;
    QString m_lookupField = QStringLiteral("Code");
    QStringList m_displayFields;
    QString m_value;
    bool m_showing = false;
    bool m_typed = false;
};

} // namespace Toolkit
