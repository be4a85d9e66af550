#pragma once

#include <QDialog>
#include <QStringList>

namespace Engine {
class DataSet;
}
namespace Toolkit {
class DataSource;
class DBLineEdit;
class DBLookupCombo;
class DBRichEdit;
} // namespace Toolkit

// "Phone": edits one row of a phone set in place, as the address window does for addresses.
class TFPhone : public QDialog
{
    Q_OBJECT
public:
    TFPhone(Engine::DataSet &phone, Engine::DataSet &countries, QWidget *parent = nullptr);

    static const QStringList &countryCodeColumns();

    void updateRecord();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Toolkit::DataSource *m_source;
    Toolkit::DBLookupCombo *m_countryCode;
    Toolkit::DBLineEdit *m_areaCode;
    Toolkit::DBLineEdit *m_number;
    Toolkit::DBRichEdit *m_notes;
};
