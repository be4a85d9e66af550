#pragma once

#include "CompanyRegistration.h"

#include <QDialog>

class QLabel;
class QPushButton;
class SlotPanel;
class TCommonTables;
class TCustomTables;

namespace Engine {
class DataSet;
class Table;
} // namespace Engine
namespace Toolkit {
class DataGrid;
class DataSource;
class DBLineEdit;
class RecordNavigator;
} // namespace Toolkit

// "Companies/Institutions": the companies and institutions of Company.DAT with their addresses,
// phones, logo, notes and contacts, and the registered companies' registration and renaming.
// Created on the first command 507, shown modally, kept after closing.
class TFCompany : public QDialog
{
    Q_OBJECT
public:
    // registration: this product's rows of Registration.DAT.
    TFCompany(TCommonTables &common, TCustomTables *custom, Engine::DataSet &registration, QWidget *parent = nullptr);
    ~TFCompany() override;

    // The window of command 507, made once and kept.
    static void Execute(QWidget *parent);
    static void install();

    void AfterScroll();
    void addCompany();
    void deleteCompany();
    // The window's commands; RegisterCompany and RenameRegisteredCompany with their values are
    // what the dialogs hand on.
    void RegisterCompanyClick();
    void RenameRegisteredCompanyClick();
    qint64 RegisterCompany(const QString &code, const QString &name, const QString &abn);
    bool RenameRegisteredCompany(const QString &name, const QString &abn);
    void btnRefreshClick();
    SlotPanel &slotPanel() const { return *m_slots; }
    Engine::Table &companies() const { return m_company; }
    Engine::DataSet &contacts() const { return m_contacts; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildWidgets();
    void SetFilters();
    void FormShow();
    void FormCloseQuery();
    qint64 currentCode() const;
    Companies::RegistrationTables registrationTables();

    TCommonTables &m_common;
    TCustomTables *m_custom;
    Engine::DataSet &m_registration;
    Engine::Table &m_company;
    Engine::DataSet &m_contacts;
    Toolkit::DataSource *m_companySource = nullptr;
    Toolkit::DataSource *m_contactSource = nullptr;
    Toolkit::DataGrid *m_grid = nullptr;
    Toolkit::DataGrid *m_contactGrid = nullptr;
    Toolkit::RecordNavigator *m_navigator = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_attach = nullptr;
    QPushButton *m_register = nullptr;
    QPushButton *m_rename = nullptr;
    Toolkit::DBLineEdit *m_name = nullptr;
    Toolkit::DBLineEdit *m_abn = nullptr;
    Toolkit::DBLineEdit *m_web = nullptr;
    Toolkit::DBLineEdit *m_email = nullptr;
    SlotPanel *m_slots = nullptr;
    bool m_shownBefore = false;
};
