#pragma once

#include "data/lookups/ContactDialog.h"

#include <QDialog>

class QLineEdit;
class TCommonTables;

namespace Toolkit {
class DBDateEdit;
class DBLookupCombo;
} // namespace Toolkit

// "New Contact !": the quick entry of a contact typed into a contact lookup anywhere in the
// program. Made, shown modally and freed by the not-in-list rule for each use.
class TFContactDialog : public QDialog, public CommonData::ContactDialog
{
    Q_OBJECT
public:
    explicit TFContactDialog(TCommonTables *common, QWidget *parent = nullptr);

    // Makes this dialog the one the not-in-list rules create.
    static void install();

    int Execute(const QString &surname, const QString &firstName, const QString &title) override;
    CommonData::ContactDialogValues values() const override;

    // The boxes, by their captions' order, for the callers that fill them.
    QLineEdit *surnameBox() const { return m_surname; }
    QLineEdit *firstNameBox() const { return m_firstName; }
    Toolkit::DBLookupCombo *titleBox() const { return m_title; }

private:
    Toolkit::DBLookupCombo *listCombo(const char *name, const char *list);

    TCommonTables *m_common;
    QLineEdit *m_surname, *m_firstName, *m_otherNames, *m_preferredName, *m_position, *m_email1, *m_email2,
        *m_linkingKey;
    Toolkit::DBLookupCombo *m_title, *m_sex, *m_company, *m_category;
    Toolkit::DBDateEdit *m_birthDate;
};
