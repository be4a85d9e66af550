#pragma once

#include <QDialog>

class QCheckBox;
class QFormLayout;
class QLabel;
class QWidget;

namespace Toolkit {
class DataSource;
class DBCheckBox;
class DBLookupCombo;
}

// The small dialogs of the incident form, each shown modally over one row and freed on close.

// "At Time Details": the affected person's position, pay and class at the time of the incident.
class TFPersonAtTime : public QDialog
{
    Q_OBJECT
public:
    explicit TFPersonAtTime(QWidget *parent = nullptr);
    void done(int result) override; // FormClose: the person's row is posted when editing
};

// The details of a first-aid or follow-up-care entry (an incident action or return to work).
class TFIncidentExtraDetailPopup : public QDialog
{
    Q_OBJECT
public:
    explicit TFIncidentExtraDetailPopup(QWidget *parent = nullptr);
    // item: "FirstAid_Actions", "FollowupCare_RTW" ...; target: the entry's data source.
    void SetupDetail(const QString &item, Toolkit::DataSource *target);

    QLabel *lblWho() const { return m_whoLabel; }
    Toolkit::DBLookupCombo *lcWhere() const { return m_where; }
    Toolkit::DBCheckBox *chkMedCert() const { return m_medCert; }

private:
    QFormLayout *m_form = nullptr;
    QWidget *m_when = nullptr;
    QLabel *m_whoLabel = nullptr;
    Toolkit::DBLookupCombo *m_who = nullptr;
    Toolkit::DBLookupCombo *m_where = nullptr;
    QWidget *m_notes = nullptr;
    Toolkit::DBCheckBox *m_medCert = nullptr;
    QLabel *m_medCertLabel = nullptr;
};

// "Insurer Notified": the compensation entry an insurer's notification makes.
class TFIncidentRTWPopup : public QDialog
{
    Q_OBJECT
public:
    explicit TFIncidentRTWPopup(QWidget *parent = nullptr);
};

namespace Custom {

// The caption a dialog takes from the user alias of a Yes/No field: cut before "Yes" when it has
// one, else before "?".
QString yesNoCaption(const QString &alias);

} // namespace Custom
