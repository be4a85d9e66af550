#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QToolButton;
class ScriptEdit;
class TDBFunctions;
namespace Engine {
class MemTable;
}
namespace MapFields {
class TTemplate;
}

// "Custom Scripting": edits one custom import script and checks its syntax. Scripts are kept,
// never run.
class TfrmScript : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmScript(QWidget *parent = nullptr);
    ~TfrmScript() override;

    // The script the window opens with.
    static QString defaultScript();

    void SetScript(const QString &script);
    // The editor's text as it was when the window last closed, or as last set.
    const QString &Script() const { return m_script; }

    Engine::MemTable *ImportData = nullptr; // kept for the callers; nothing reads it
    TDBFunctions *DBFunctions() const { return m_dbFunctions; }
    // Also makes the window's template object on these functions when it has none.
    void SetDBFunctions(TDBFunctions *functions);

    // "Check Syntax": nothing when the script reads, else "Errors in compiling: " and where.
    void CheckSyntaxClick();
    void ClearClick();

    ScriptEdit *jvScript = nullptr;
    QLabel *lblScriptName = nullptr;
    QToolButton *btnCheckSyntax = nullptr, *btnSave = nullptr, *btnCancel = nullptr, *btnClear = nullptr,
                *btnTestCode = nullptr, *btnRunMain = nullptr;

protected:
    void done(int result) override;

private:
    QString m_script;
    TDBFunctions *m_dbFunctions = nullptr;
    std::unique_ptr<MapFields::TTemplate> m_template;
};
