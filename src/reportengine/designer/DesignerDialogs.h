#pragma once

#include "reportengine/PageSetup.h"
#include "reportengine/SearchCriterion.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace ReportEngine {

class Report;

// Paper, orientation, margins and printer of the layout.
class PageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PageSetupDialog(const PageSetup &page, QWidget *parent = nullptr);
    PageSetup page() const;

private:
    PageSetup m_page;
    QComboBox *m_paper, *m_orientation;
    QDoubleSpinBox *m_width, *m_height;
    QDoubleSpinBox *m_margins[4];
    QLineEdit *m_printer;
};

// The groups of the layout: each breaks on a field and may start a new page.
struct GroupSettings
{
    QString name;
    QString breakPipeline;
    QString breakField;
    bool newPage = false;
};

class GroupsDialog : public QDialog
{
    Q_OBJECT
public:
    GroupsDialog(QList<GroupSettings> groups, QStringList fields, QWidget *parent = nullptr);
    QList<GroupSettings> groups() const { return m_groups; }

    static QList<GroupSettings> settingsOf(const Report &report);
    // Makes the report's groups these, keeping the bands of the groups that stay.
    static void apply(Report &report, const QList<GroupSettings> &groups);

private:
    void showGroup(int row);
    void storeGroup();
    void addGroup();
    void removeGroup();

    QList<GroupSettings> m_groups;
    QListWidget *m_list;
    QComboBox *m_field;
    QLineEdit *m_pipeline;
    QCheckBox *m_newPage;
    int m_row = -1;
};

// The auto-search criteria asked for when the report runs.
class CriteriaDialog : public QDialog
{
    Q_OBJECT
public:
    CriteriaDialog(const QList<SearchCriterion> &criteria, QStringList searchableFields, QWidget *parent = nullptr);
    QList<SearchCriterion> criteria() const;
    QTableWidget *table() const { return m_table; }
    void addRow(const SearchCriterion &criterion);

private:
    QTableWidget *m_table;
    QStringList m_fields;
};

} // namespace ReportEngine
