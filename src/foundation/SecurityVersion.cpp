// The version check with the upgrade, and the last-access check of the start-up.

#include "SecurityData.h"

#include "BuildInfo.h"
#include "ErrorReport.h"
#include "MessageDialog.h"
#include "OptionsStore.h"
#include "neighbours/AdministrationServices.h"
#include "neighbours/FirstTimeSetup.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Types.h"
#include "platform/Clock.h"
#include "platform/ServiceProbe.h"
#include "platform/SystemFolders.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"

#include <array>

namespace {

constexpr int YesResult = 6;
constexpr int CancelResult = 2;

// The numbers serve the comparison; the text is kept as it was read, for the messages and the
// stored stamp.
struct Version
{
    std::array<quint16, 4> parts{}; // major, minor, release, build
    QString text;
};

quint16 versionNumber(const QString &part, const QString &whole)
{
    bool ok = false;
    const uint value = part.trimmed().toUInt(&ok);
    // The limit keeps the cast below from wrapping: 65536 would otherwise become 0 and pass for a
    // very old version.
    if (!ok || value > 0xFFFF)
        throw Engine::ConversionError(QStringLiteral("'%1' is not a valid version").arg(whole));
    return quint16(value);
}

// "4.2.0.15": three numbers and a build that ends at its first blank.
Version parseVersion(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 4)
        throw Engine::ConversionError(QStringLiteral("'%1' is not a valid version").arg(text));
    Version version;
    version.text = text;
    for (int i = 0; i < 3; ++i)
        version.parts[i] = versionNumber(parts.at(i), text);
    version.parts[3] = versionNumber(parts.at(3).section(QLatin1Char(' '), 0, 0), text);
    return version;
}

// Compares major, minor and release; the build plays no part.
int compareReleases(const Version &a, const Version &b)
{
    for (int i = 0; i < 3; ++i)
        if (a.parts[i] != b.parts[i])
            return a.parts[i] < b.parts[i] ? -1 : 1;
    return 0;
}


QString computerName()
{
    const QString &given = TSecurityTables::environment().computerName;
    return given.isEmpty() ? StrUtils::GetComputerNameStr() : given;
}

// The version whose schema the catalogue first built.
constexpr const char *FirstBuiltVersion = "5.6.1.0";

const QString lastAccessSection = QStringLiteral("LastAccessed");

} // namespace

QString TSecurityTables::programVersion()
{
    const auto &given = environment().programVersion;
    return given ? given() : TovrinCommon::BuildVersionText();
}

// True tells the caller that the options now hold a new version stamp. False covers both "nothing
// to do" and a refusal or failure; the error flag tells these apart.
bool TSecurityTables::CheckAppVersion(MemIniFile &options)
{
    const QString title = environment().applicationTitle;
    try {
        Version stored = parseVersion(options.readString(QStringLiteral("Options"), QStringLiteral("Version")));
        const bool restamped = stored.parts[0] == 0;
        if (restamped) {
            // This project's builds before the version line stamped "0.x" on the catalogue's schema.
            stored = parseVersion(QString::fromLatin1(FirstBuiltVersion));
            options.writeString(QStringLiteral("Options"), QStringLiteral("Version"), stored.text);
        }
        const Version program = parseVersion(programVersion());
        const int order = compareReleases(program, stored);
        // A program older than the database's stamp is turned away before it can work on a newer
        // schema.
        if (order < 0) {
            SetErrorFlag(true);
            TovrinCommon::CallError(QStringLiteral("You are using an old version (") + program.text + QStringLiteral(") of ")
                                    + title + QStringLiteral("\r\rSee your HR/OHS product administrator to enable use of (")
                                    + stored.text + QStringLiteral(")"));
            return false;
        }
        // When just the build differs there is no upgrade, and the stamp keeps the older build
        // number.
        if (order == 0)
            return restamped; // a new stamp is written back

        QVariant unused;
        const QString upgrading = QStringLiteral("Upgrading from V") + stored.text + QStringLiteral(" to V") + program.text;
        // The database is left untouched until the user agrees; any answer but yes sets the error
        // flag and ends the start.
        if (TovrinCommon::DisplayDialog(0, QStringLiteral("Software Upgrade!"),
                                        upgrading + QStringLiteral("\r\rMake sure you have performed a backup first"),
                                        QStringLiteral("Begin Update?"), QString(), false, unused)
            != YesResult) {
            SetErrorFlag(true);
            return false;
        }
        ServiceProbe::setEmailServiceUnit(OptionValues::text(options, QStringLiteral("EmailServiceUnit")));
        // Asks again until the service has stopped. Cancel sets the error flag and leaves the
        // loop; the tables are then still closed below, but the flag keeps the upgrade from
        // running.
        while (ServiceProbe::EmailServiceRunning()) {
            if (TovrinCommon::DisplayDialog(11, QString(), QStringLiteral("Tovrin email service is running."),
                                            QStringLiteral("Please stop this service and then press continue."),
                                            QString(), false, unused)
                == CancelResult) {
                SetErrorFlag(true);
                break;
            }
        }
        // The datasets are closed before their database, so this module holds no table open while
        // the upgrade works on the files.
        for (Engine::DataSet *component : components())
            component->close();
        database()->close();
        if (!GetErrorFlag()) {
            AdministrationServices::Progress(upgrading);
            const auto &p = program.parts;
            const auto &s = stored.parts;
            // UpgradeDatabase returns true for failure, which is why its result goes straight into
            // the error flag. The program's four numbers come first, then the stored ones.
            SetErrorFlag(FirstTimeSetup::UpgradeDatabase(p[0], p[1], p[2], p[3], s[0], s[1], s[2], s[3]));
            // Stamped after success alone: a failed upgrade leaves the old version in the options.
            if (!GetErrorFlag())
                options.writeString(QStringLiteral("Options"), QStringLiteral("Version"), program.text);
        }
        return !GetErrorFlag();
    } catch (...) {
        // An unreadable version text also ends here, since parseVersion throws for an empty or
        // malformed stamp.
        SetErrorFlag(true);
        TovrinCommon::CallError(QStringLiteral("(C48) SecurityData.CheckAppVersion:\rError while upgrading.  Restore and "
                                               "quote following message to support\r\r")
                                + TovrinCommon::exceptionMessage(std::current_exception()));
        return false;
    }
}

// An invalid date means that no access is stored for this computer; a text that is there but is no
// date throws instead, so damage is not mistaken for a first start.
QDate TSecurityTables::LastAccessOf(const MemIniFile &options, const QString &computer)
{
    const QString text = options.readString(lastAccessSection, computer);
    if (text.isEmpty())
        return QDate();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        throw Engine::ConversionError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

void TSecurityTables::SetLastAccess(MemIniFile &options, const QString &computer, const QDate &date)
{
    // ISO text (yyyy-MM-dd) reads back the same under any regional setting. An invalid date
    // becomes an empty text, which LastAccessOf reads as no access.
    options.writeString(lastAccessSection, computer, date.toString(Qt::ISODate));
}

QString TSecurityTables::thisComputer()
{
    return computerName();
}

// Each workstation compares today with the last access it wrote itself, so that one whose clock
// runs ahead locks out no other.
bool TSecurityTables::lastAccessCheck()
{
    // Read once, so that the comparison and the message speak of the same day even across
    // midnight.
    const QDate today = Clock::today();
    try {
        const QDate stored = LastAccessOf(OptionsStore::OptionsIni(), thisComputer());
        // A computer without a stored access takes today, and so passes the check below.
        LastAccessDate = stored.isValid() ? stored : today;
    } catch (...) {
        return failed(QStringLiteral("(C46) The last access stored for ") + thisComputer() + QStringLiteral(" is not a date\r\r")
                      + TovrinCommon::exceptionMessage(std::current_exception()));
    }
    // A second start on the same day passes. This method compares and does not write the new date.
    if (today >= LastAccessDate)
        return true;
    // The message shows both dates in the user's short format, not in the stored ISO form.
    const QString format = Engine::dateFormats().shortDate;
    return failed(QStringLiteral("(C46) Today (") + today.toString(format) + QStringLiteral(") is prior to  last access (")
                  + LastAccessDate.toString(format) + QStringLiteral(")\r\rThis will cause problems with ")
                  + environment().applicationTitle + QStringLiteral(" processes\rCheck your PC date and log in again!"));
}
