#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TPaylinkTables;

// "New Template": a template's name and program, optionally copied from another template.
class TfrmNewTemplate : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmNewTemplate(TPaylinkTables &module, QWidget *parent = nullptr);

    // The new template's id after OK; empty otherwise.
    QString TemplateId;

    // The template import's use: the program chosen and neither list open to change.
    void PresetProgram(const QString &programId);

    // OK: the collected complaints shown (the dialog stays), or the template written.
    void OkClick();
    // The text OK complains with; empty when the entries can be written.
    QString Complaints() const;

    QLineEdit *edtName = nullptr;
    QComboBox *cboProgram = nullptr, *cboCopyFrom = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

private:
    void fillLists();
    void copyFromChanged();
    QString chosenProgram() const;

    TPaylinkTables &m_module;
};
