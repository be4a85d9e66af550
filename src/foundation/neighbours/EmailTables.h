#pragma once

#include "shared/DataModule.h"
#include "shared/LocationFile.h"

#include <QString>
#include <functional>
#include <memory>

// The e-mail data module as the start-up makes it (step "Email Tables"): the e-mail subsystem
// installs the factory of its module; until then a stand-in connects the e-mail database and
// holds no tables.
class EmailTablesModule : public DataModule
{
public:
    EmailTablesModule();
    ~EmailTablesModule() override;

    // Connects the e-mail database from the settings (the e-mail folder, or the server) and opens
    // the module's tables. True on failure, with the message: "(C29 Problem Accessing Email
    // Files" when connecting fails, "(C30) Problem Opening One of the Email Files" when opening
    // a table fails, each followed by two carriage returns and the engine's text.
    bool OpenEmailDatabase(const LocationSettings &settings, QString &message);

    using Factory = std::function<std::unique_ptr<EmailTablesModule>()>;
    static void setFactory(Factory factory); // an empty factory restores the stand-in
    static std::unique_ptr<EmailTablesModule> create();

    static EmailTablesModule *instance();

protected:
    // Makes and connects the module's session and prepares its tables (missing columns, the
    // creation stamp).
    virtual void connectEmailDatabase(const LocationSettings &settings);
    // Opens the tables the module works with; the stand-in opens every component.
    virtual void openEmailTables();
};
