#pragma once

#include "ImportLayout.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QLabel;

namespace Engine {
class DataSet;
}

// The import layout dialog: the user picks or names an import definition, says whether its file
// has fixed widths or separated fields, and chooses which catalogue fields the file's fields fill,
// in order. The layout being left is saved on every change of definition and on close.
class TFImport : public QDialog
{
public:
    // definitions: the cursor over the ImportDefinition rows (opened here when it is not).
    explicit TFImport(Engine::DataSet &definitions, QWidget *parent = nullptr);
    ~TFImport() override;

    const ImportLayout &layout() const { return m_layout; }

    // The actions of the dialog's controls, for the keyboard and for tests.
    void chooseDefinition(const QString &description);
    void deleteDefinition();
    void setFixed(bool fixed);
    void addField(const QString &fld);
    void removeCurrentField();
    void moveCurrentField(int step);

    void done(int result) override;

private:
    void build();
    void saveCurrent();
    void loadCurrent();
    void showLists();
    void showFixedState();
    void fillDefinitions();
    int currentChosen() const;
    void setCurrentChosen(int index);

    Engine::DataSet &m_definitions;
    ImportLayout m_layout;
    bool m_loading = false;

    QComboBox *wwDBLookupCombo1 = nullptr;
    QLineEdit *FilenameEdit1 = nullptr;
    QToolButton *SpeedButton7 = nullptr;
    QRadioButton *rbFixedLength = nullptr;
    QRadioButton *rbVariable = nullptr;
    QLabel *lblSeparator = nullptr;
    QLabel *lblQuote = nullptr;
    QComboBox *cbVariableSeparator = nullptr;
    QComboBox *cbQuote = nullptr;
    QTreeWidget *dxDBGrid1 = nullptr;
    QTreeWidget *dxDBGrid2 = nullptr;
    QToolButton *btnOn = nullptr;
    QToolButton *btnOff = nullptr;
    QToolButton *btnUp = nullptr;
    QToolButton *btnDown = nullptr;
};
