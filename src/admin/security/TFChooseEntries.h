#pragma once

#include "engine/MemTable.h"

#include <QDialog>

class QToolButton;

namespace Toolkit {
class DataGrid;
class DataSource;
} // namespace Toolkit

namespace Admin {

// "Select Accessible Security Locations" (or "Areas"): every location or area of the lookup in
// "Not Selected", the entry's chosen ones (rows of UserAccess) in "Selected". Moving one back
// deletes its row at once; closing appends a row for every newly selected one.
class TFChooseEntries : public QDialog
{
    Q_OBJECT
public:
    // entries: Code and NameWithParents of every location or area, in name order; access: the
    // UserAccess table; keyType: SecurityEntries::AccessLocation or AccessArea.
    TFChooseEntries(Engine::DataSet &entries, Engine::DataSet &access, const QString &userCode, int keyType,
                    QWidget *parent = nullptr);
    ~TFChooseEntries() override;

    Engine::MemTable memNotSelected;
    Engine::MemTable memSelected;
    Toolkit::DataGrid *grdNotSelected = nullptr;
    Toolkit::DataGrid *grdSelected = nullptr;
    QToolButton *btnUp = nullptr;
    QToolButton *btnDown = nullptr;

    // Up: the current "Not Selected" entry into "Selected"; Down: the current "Selected" entry
    // back, its access row deleted at once.
    void moveUp();
    void moveDown();

    void done(int result) override;

private:
    void fill(Engine::DataSet &entries);
    void finish();

    Engine::DataSet &m_access;
    QString m_userCode;
    int m_keyType;
    bool m_finished = false;
    Toolkit::DataSource *m_notSelectedSource = nullptr;
    Toolkit::DataSource *m_selectedSource = nullptr;
};

} // namespace Admin
