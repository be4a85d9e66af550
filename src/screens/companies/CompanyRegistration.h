#pragma once

// Registered companies (the companies the installation holds its employees under): creating one
// with its registration row and level-1 location, and renaming one on the company, its
// registration and its employees. Each is whole or nothing: the three tables live on databases
// with connections of their own, so the registration row is written last and a failure takes
// back the rows written before it.

#include <QString>

#include <functional>

namespace Engine {
class DataSet;
}

namespace Companies {

inline constexpr int RegistrationCodeLength = 6;
inline constexpr int CompanyNameLength = 50;
inline constexpr int AbnLength = 15;

// The refusal of the dialog's input, empty when it is acceptable.
QString registrationInputProblem(const QString &code, const QString &name, const QString &abn);
QString renameInputProblem(const QString &name, const QString &abn);

struct RegistrationTables
{
    Engine::DataSet &registration; // Registration.DAT, this product's rows
    Engine::DataSet &company;      // Company.DAT, the window's cursor
    QString productCode;
    // TCommonTables.CompanyNewEntry: the new company's code, 0 or less after a failure (reported).
    std::function<qint64(const QString &name)> newCompany;
    // TCustomTables.AddNewRegistration for the company the company cursor is on; false after a
    // failure (reported), when the company has no level-1 location afterwards.
    std::function<bool(qint64 companyCode)> addLocation;
    // Takes back a level-1 location the command made.
    std::function<void(qint64 companyCode)> removeLocation;
    // TCustomTables.RegistrationChange: every employee of the company gets the name and code;
    // false after a failure (reported), when none was changed.
    std::function<bool(qint64 companyCode, const QString &name, const QString &code)> renameEmployees;
};

// The company of this product's registration row, 0 when the company is not registered.
bool isRegistered(const Engine::DataSet &registration, const QString &productCode, qint64 companyCode);

// RegisterCompany: an existing code re-uses its company (its names updated), otherwise the
// company is created; then its level-1 location unless it has one, then the registration row.
// The company's code, or 0 or less when nothing was registered (reported).
qint64 registerCompany(const RegistrationTables &tables, const QString &code, const QString &name, const QString &abn);

// RenameRegisteredCompany: the company row, its employees, then the registration row. False when
// nothing was changed (reported).
bool renameRegisteredCompany(const RegistrationTables &tables, qint64 companyCode, const QString &name,
                             const QString &abn);

} // namespace Companies
