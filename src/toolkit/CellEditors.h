#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

namespace Toolkit {

// How one cell is edited when a column's editor depends on its row (the report field grid
// edits a criterion as text, from a list, as a Boolean or with a calendar).
struct CellEditor
{
    enum Kind { Plain, PickList, BooleanPickList, Calendar };
    Kind kind = Plain;
    QStringList items;  // a pick list's lines
    int valueChars = 0; // a chosen line is stored as its first characters; 0 whole
};

// Per cell: the editor, and whether the row's cell is read-only. Row numbers are the model's.
using CellEditorRule = std::function<CellEditor(int row, const QString &fieldName)>;
using CellReadOnlyRule = std::function<bool(int row, const QString &fieldName)>;

// The delegate that makes the chosen editor; a calendar's date is written "dd-MMM-yyyy".
class CellEditorDelegate : public QStyledItemDelegate
{
public:
    using FieldOfColumn = std::function<QString(int column)>;
    CellEditorDelegate(CellEditorRule rule, FieldOfColumn fieldOf, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    CellEditorRule m_rule;
    FieldOfColumn m_fieldOf;
};

} // namespace Toolkit
