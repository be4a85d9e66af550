#pragma once

#include <QDialog>

class QPushButton;
namespace Toolkit {
class DataSource;
class DBRichEdit;
}

// The notes of a review grid's row in a window of their own: one rich-text memo over the
// whole window and Close. Read-only for a read-only column and for the old values.
class TFNotesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFNotesDialog(QWidget *parent = nullptr);

    // Binds the memo to the grid's source and field.
    void bindTo(Toolkit::DataSource *source, const QString &field, bool columnReadOnly);
    bool isReadOnlyShown() const;

    Toolkit::DBRichEdit *memo() const { return m_memo; }
    QPushButton *closeButton() const { return m_close; }

private:
    Toolkit::DBRichEdit *m_memo;
    QPushButton *m_close;
};
