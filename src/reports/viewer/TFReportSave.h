#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Reports {

// "Save Report?": overwrite the current report or save it as a new global or user report.
// Its result: Accepted for "&Save Now", DontSave, Rejected for Cancel or a closed window.
class TFReportSave : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DontSave = 7;

    // The choices the user may not take are shown disabled.
    struct Allowed
    {
        bool overwrite = true;
        bool newGlobal = true;
    };

    explicit TFReportSave(const QString &reportName, const Allowed &allowed, QWidget *parent = nullptr);

    // 1 overwrite current, 2 new global, 3 new user.
    int saveChoice() const { return m_choice; }
    QString newName() const;

private:
    void radioClicked();
    void saveNow();

    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QLineEdit *edtReportName = nullptr;
    QPushButton *btnSaveNow = nullptr;
    int m_choice = 1;
};

} // namespace Reports
