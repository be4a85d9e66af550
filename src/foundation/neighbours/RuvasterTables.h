#pragma once

#include <QString>
#include <QStringList>

// The rostering link's data module as the start-up needs it until that link exists: it is made
// right after the security module and freed just before it, and holds the three settings records
// the link's routines read. The program creates them empty and never fills them.
class TRuvasterTables
{
public:
    struct WebPasswordRules
    {
        int minimumLength = 0;
        bool needsDigit = false;
        bool needsCapital = false;
    };
    struct ApplicationTypes
    {
        QStringList names;
    };
    struct PayrollControl
    {
        QString payrollCode;
        int periodDays = 0;
    };

    TRuvasterTables();
    ~TRuvasterTables();
    TRuvasterTables(const TRuvasterTables &) = delete;
    TRuvasterTables &operator=(const TRuvasterTables &) = delete;

    WebPasswordRules webPasswordRules;
    ApplicationTypes applicationTypes;
    PayrollControl payrollControl;

    static TRuvasterTables *instance();
};
