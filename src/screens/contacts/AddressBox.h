#pragma once

#include "engine/DataSet.h"

#include <QDialog>
#include <QStringList>

namespace Toolkit {
class DataSource;
class DBLineEdit;
class DBLookupCombo;
class DBRichEdit;
} // namespace Toolkit
class QPushButton;

// "Address": edits one row of an address set in place (the row the common data module's address
// table is on). Created once and shown modally many times; OK closes with 1, Cancel with 2, and
// the edits stay pending in the table for the module to post or cancel.
class TFAddress : public QDialog
{
    Q_OBJECT
public:
    // address: the address table; suburbs, states, countries: the lookup cursors of Country.DAT.
    TFAddress(Engine::DataSet &address, Engine::DataSet &suburbs, Engine::DataSet &states,
              Engine::DataSet &countries, QWidget *parent = nullptr);

    // The lookups' drop-down columns: field, display width and title, separated by tabs.
    static const QStringList &suburbColumns();
    static const QStringList &stateColumns();
    static const QStringList &countryColumns();

    // Hands the controls' pending typing to the row (before the module composes from it).
    void updateRecord();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void DBSuburbCloseUp(const QString &suburb);

    Engine::DataSet &m_address;
    Engine::DataSet &m_suburbs;
    Toolkit::DataSource *m_source;
    Toolkit::DBLineEdit *m_street2;
    Toolkit::DBLookupCombo *m_suburb;
    Toolkit::DBLookupCombo *m_state;
    Toolkit::DBLineEdit *m_postCode;
    Toolkit::DBLookupCombo *m_country;
    Toolkit::DBLineEdit *m_street1;
    Toolkit::DBRichEdit *m_notes;
    QString m_shownSuburb;
    Engine::Bookmark m_shownSuburbRow; // suburbs of one name are told apart by their row
};
