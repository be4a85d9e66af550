#pragma once

#include "screens/utilities/codetables/CodeTableRules.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TtvnDBISAMTable;

namespace Toolkit {
class DataSource;
class DBLineEdit;
class RecordNavigator;
} // namespace Toolkit

// "Country/Region": the tree of countries, their states and the states' suburbs of Country.DAT,
// from which the address editor picks. Created for one showing (command 506) and freed on close.
class TFCountry : public QDialog
{
    Q_OBJECT
public:
    explicit TFCountry(const CodeTables::Modules &modules, QWidget *parent = nullptr);
    ~TFCountry() override;

    static void Execute(QWidget *parent);
    // Makes Execute the opener of "FCountry".
    static void install();

    void BtnAddCountryClick();
    void BtnAddStateClick();
    void BtnAddSuburbClick();
    // The navigator's Delete: the focused node and everything below it.
    void deleteFocused();
    bool focusNumber(qint64 number);
    TtvnDBISAMTable &cursor() const { return *m_countries; }

protected:
    void done(int result) override;

private:
    void buildWidgets();
    void loadTree();
    void TableTreeViewChangeNode();
    void addNode(QChar type, qint64 parent);
    bool savePending();

    CodeTables::Modules m_modules;
    std::unique_ptr<TtvnDBISAMTable> m_countries;
    Toolkit::DataSource *m_source = nullptr;
    QTreeWidget *m_tree = nullptr;
    Toolkit::DBLineEdit *m_name = nullptr;
    Toolkit::DBLineEdit *m_lower = nullptr;
    QLabel *m_lowerLabel = nullptr;
    QPushButton *m_addSuburb = nullptr;
    Toolkit::RecordNavigator *m_navigator = nullptr;
    qint64 m_lastCountry = 0;
    qint64 m_lastState = 0;
    bool m_loading = false;
};
