/*
 * Chooses and fills the editor of a grid cell by a rule asked with the row and the column's field:
 * a combo box, a date edit or the default editor. createEditor decides the kind; setEditorData and
 * setModelData then go by the widget's class. Dates pass to and from the model as text.
 */
#include "CellEditors.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLocale>

namespace Toolkit {

namespace {

const QString CalendarFormat = QStringLiteral("dd-MMM-yyyy");

} // namespace

CellEditorDelegate::CellEditorDelegate(CellEditorRule rule, FieldOfColumn fieldOf, QObject *parent)
    : QStyledItemDelegate(parent), m_rule(std::move(rule)), m_fieldOf(std::move(fieldOf))
{
}

QWidget *CellEditorDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const CellEditor editor = m_rule ? m_rule(index.row(), m_fieldOf(index.column())) : CellEditor{};
    switch (editor.kind) {
    case CellEditor::PickList:
    case CellEditor::BooleanPickList: {
        auto *box = new QComboBox(parent);
        box->setEditable(editor.kind == CellEditor::PickList);
        box->addItems(editor.kind == CellEditor::BooleanPickList
                          ? QStringList{QStringLiteral("False"), QStringLiteral("No"), QStringLiteral("True"),
                                        QStringLiteral("Yes")}
                          : editor.items);
        box->setMaxVisibleItems(15);
        // Kept on the box itself, because the delegate serves many cells and the later calls get
        // only the widget.
        box->setProperty("valueChars", editor.valueChars);
        return box;
    }
    case CellEditor::Calendar: {
        auto *date = new QDateEdit(parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(CalendarFormat);
        return date;
    }
    case CellEditor::Plain:
        break;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void CellEditorDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const int chars = box->property("valueChars").toInt();
        int at = box->findText(text);
        // With valueChars 2 and a cell holding "AB", the item "AB Alpha" is chosen because its
        // first two characters match. Blank text is not matched this way, and the first match ends
        // the loop.
        for (int i = 0; at < 0 && chars > 0 && !text.trimmed().isEmpty() && i < box->count(); ++i)
            if (box->itemText(i).left(chars).trimmed() == text.trimmed())
                at = i;
        if (at >= 0)
            box->setCurrentIndex(at);
        else if (box->isEditable())
            box->setEditText(text);
        return;
    }
    if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        // The C locale keeps the month names English, as in 05-Mar-2024, whatever the system's
        // language. Text that does not parse, an empty cell included, starts the editor at today.
        const QDate value = QLocale::c().toDate(text, CalendarFormat);
        date->setDate(value.isValid() ? value : QDate::currentDate());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CellEditorDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const int chars = box->property("valueChars").toInt();
        // The reverse of the match in setEditorData: "AB Alpha" with valueChars 2 stores "AB", and
        // with 0 the whole text is stored.
        model->setData(index, chars > 0 ? box->currentText().left(chars) : box->currentText(), Qt::EditRole);
        return;
    }
    if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        model->setData(index, QLocale::c().toString(date->date(), CalendarFormat), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace Toolkit
