#pragma once

#include "shared/DataModule.h"
#include "shared/LocationFile.h"

#include <QString>

// The e-mail data module as the start-up needs it until the e-mail subsystem brings its own: it
// connects the e-mail database; the alert, e-mail and history tables come with that subsystem.
class TEmailTables : public DataModule
{
public:
    TEmailTables();
    ~TEmailTables() override;

    // Configures sesDBEmail from the settings (the e-mail folder, or the server), connects and
    // opens the module's components. True on failure, with the message: "(C29 Problem Accessing
    // Email Files" or "(C30) Problem Opening One of the Email Files", two carriage returns and
    // the engine's text.
    bool OpenEmailDatabase(const LocationSettings &settings, QString &message);

    static TEmailTables *instance();
};
