#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace CustomReports {

// Where a custom report's export goes: directory, file name and whether to open it afterwards.
class TfrmExportOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmExportOptions(QWidget *parent = nullptr);

    // Fills the dialog for the export type (1 to 11).
    void Execute(int exportType, const QString &directory, bool display, const QString &fileName);
    struct Choice
    {
        QString directory;
        QString fileName;
        QString display; // "T" or "F"
    };
    Choice Retrieve() const;

    // The export button: OK only when directory and file are ready.
    void ExportClick();

private:
    void BrowseClick();

    QLineEdit *m_directory;
    QLineEdit *m_fileName;
    QCheckBox *m_display;
    QLabel *m_displayLabel;
    QPushButton *m_export;
    QString m_extension;
};

} // namespace CustomReports
