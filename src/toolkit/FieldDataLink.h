#pragma once

#include "engine/Field.h"

#include <QObject>

#include <functional>
#include <QPointer>
#include <QVariant>

class QLineEdit;

namespace Toolkit {

class DataSource;

// What every data-aware control holds: its data source and field name, whether it may write,
// and the write itself. The control shows value() whenever refresh() fires and hands edits
// to write(); the link puts the dataset into edit first.
//
// Controls that edit text keep the user's typing to themselves until they lose the focus or
// the record is about to be posted through the data source (updateRecord), as the class
// library's edits did, so that field rules run once per change and not per keystroke.
class FieldDataLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldDataLink(QObject *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // Both at once, shown once.
    void bind(DataSource *source, const QString &fieldName);

    // The bound field; nullptr while the source is closed or the field does not exist.
    Engine::Field *field() const;
    QVariant value() const;

    // The control's own read-only switch; the effective one also counts the field and dataset.
    void setReadOnly(bool readOnly);
    bool canModify() const;
    bool isEditing() const;

    // Puts the dataset into edit (for the first keystroke). False when the control may not edit.
    bool edit();
    // Stores a value into the field, putting the dataset into edit. Refusals of the field's
    // rules are reported and the control is shown the stored value again.
    bool write(const QVariant &value);
    bool writeText(const QString &text);

    // The control has an edit that write() has not yet received.
    void setModified(bool modified) { m_modified = modified; }
    // Typing into the box puts the record into edit and marks the value changed; when the record
    // cannot go into edit, the stored value is shown again.
    void editOnTyping(QLineEdit *box, std::function<void()> showStored);
    bool isModified() const { return m_modified; }

signals:
    // Show value() again.
    void refresh();
    // canModify() may have changed.
    void editableChanged(bool editable);
    // The control must hand its pending edit to write() now.
    void updateRecordRequested();

private:
    void connectSource();
    void onFieldChanged(Engine::Field *field);
    void reshow();
    void showStored();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_writing = false;
    bool m_lastEditable = false;
};

} // namespace Toolkit
