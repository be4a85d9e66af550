#include "EmailTables.h"

#include "foundation/ErrorReport.h"

#include "engine/Database.h"
#include "engine/Session.h"
#include "shared/CommonDataShare.h"
#include "shared/ModuleSessions.h"

namespace {

TEmailTables *g_instance = nullptr;

const QString emailDatabase = QStringLiteral("DBEmail");

QString failure(const char *text, std::exception_ptr error)
{
    return QLatin1String(text) + QStringLiteral("\r\r") + TovrinCommon::exceptionMessage(error);
}

} // namespace

TEmailTables::TEmailTables()
    : DataModule(QStringLiteral("EmailTables"), QStringLiteral("sesDBEmail"), emailDatabase)
{
    g_instance = this;
}

TEmailTables::~TEmailTables()
{
    if (g_instance == this)
        g_instance = nullptr;
}

TEmailTables *TEmailTables::instance()
{
    return g_instance;
}

bool TEmailTables::OpenEmailDatabase(const LocationSettings &settings, QString &message)
{
    try {
        auto session = ModuleSessions::create(settings, emailDatabase);
        session->databaseByName(emailDatabase)->open();
        adoptSession(std::move(session));
        CommonDataShare::RefreshDatasets(*this);
    } catch (...) {
        message = failure("(C29 Problem Accessing Email Files", std::current_exception());
        return true;
    }
    try {
        for (Engine::DataSet *component : components())
            component->open();
        return false;
    } catch (...) {
        message = failure("(C30) Problem Opening One of the Email Files", std::current_exception());
        return true;
    }
}
