#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for ADMIN's first password on a new database: entered twice, not blank. The entries are
// masked and the text is handed only to the caller.
class FirstPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FirstPasswordDialog(QWidget *parent = nullptr);
    ~FirstPasswordDialog() override;

    // The password, or empty when the window was cancelled.
    static QString ask(QWidget *parent = nullptr);

    QString password() const;
    void accept() override;

    QLineEdit *edtPassword = nullptr;
    QLineEdit *edtRepeat = nullptr;
    QLabel *lblProblem = nullptr;
    QPushButton *btnOK = nullptr;

private:
    void clearEntries();
};
