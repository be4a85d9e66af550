/*
 * Connects the e-mail database for the running module and opens its tables, turning exceptions
 * into a message and a true result. OpenEmailDatabase runs two overridable steps in order,
 * connectEmailDatabase and then openEmailTables, each with its own error text. A replaceable
 * factory decides which module class create() builds, and the module constructed last is the one
 * instance() returns.
 */
#include "EmailTables.h"

#include "foundation/ErrorReport.h"

#include "engine/Database.h"
#include "engine/Session.h"
#include "shared/CommonDataShare.h"
#include "shared/ModuleSessions.h"

namespace {

EmailTablesModule *g_instance = nullptr;

const QString emailDatabase = QStringLiteral("DBEmail");

QString failure(const char *text, std::exception_ptr error)
{
    return QLatin1String(text) + QStringLiteral("\r\r") + TovrinCommon::exceptionMessage(error);
}

EmailTablesModule::Factory &factory()
{
    static EmailTablesModule::Factory installed;
    return installed;
}

} // namespace

EmailTablesModule::EmailTablesModule()
    : DataModule(QStringLiteral("EmailTables"), QStringLiteral("sesDBEmail"), emailDatabase)
{
    g_instance = this;
}

EmailTablesModule::~EmailTablesModule()
{
    // Destroying an older module after a newer one was constructed leaves the newer one
    // registered.
    if (g_instance == this)
        g_instance = nullptr;
}

EmailTablesModule *EmailTablesModule::instance()
{
    return g_instance;
}

void EmailTablesModule::setFactory(Factory made)
{
    factory() = std::move(made);
}

std::unique_ptr<EmailTablesModule> EmailTablesModule::create()
{
    // The first call yields the stored function, the second runs it.
    return factory() ? factory()() : std::make_unique<EmailTablesModule>();
}

void EmailTablesModule::connectEmailDatabase(const LocationSettings &settings)
{
    auto session = ModuleSessions::create(settings, emailDatabase);
    // Opening comes before adoption, so a failed open throws while the module still has its
    // previous session.
    session->databaseByName(emailDatabase)->open();
    adoptSession(std::move(session));
    CommonDataShare::RefreshDatasets(*this);
}

void EmailTablesModule::openEmailTables()
{
    for (Engine::DataSet *component : components())
        component->open();
}

bool EmailTablesModule::OpenEmailDatabase(const LocationSettings &settings, QString &message)
{
    try {
        connectEmailDatabase(settings);
    } catch (...) {
        message = failure("(C29 Problem Accessing Email Files", std::current_exception());
        return true;
    }
    try {
        openEmailTables();
        return false;
    } catch (...) {
        message = failure("(C30) Problem Opening One of the Email Files", std::current_exception());
        return true;
    }
}
