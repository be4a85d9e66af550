#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
namespace Engine {
class DataSet;
}

namespace Reports {

// "Extra Field Options": the column title, width, display format and case-sensitivity of the
// field grid's current row. OK writes them back (a value equal to the default is stored empty);
// Cancel writes nothing.
class TFReportFields : public QDialog
{
    Q_OBJECT

public:
    explicit TFReportFields(Engine::DataSet &fieldRow, QWidget *parent = nullptr);

    // Writes the values into the row; false (the edit cancelled, the failure reported) when
    // the row could not be written.
    bool ButtonOKClick();
    // Whether the user changed a control.
    bool edited() const { return m_edited; }

private:
    void FormCreate();
    void markEdited();

    Engine::DataSet &m_row;
    QLabel *RxLabel1 = nullptr;
    QLabel *RxLabel8 = nullptr;
    QLineEdit *fldTitle = nullptr;
    QSpinBox *fldWidth = nullptr;
    QComboBox *FldFormat = nullptr;
    QCheckBox *fldCaseSens = nullptr;
    bool m_loading = false;
    bool m_edited = false;
};

} // namespace Reports
