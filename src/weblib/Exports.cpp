/*
 * Offers the library's work as plain C functions that take and return UTF-8 text. Apart from one
 * fixed number, the exports pass through one helper, which copies the argument, has the work done
 * on the library thread with its TDMDLL and puts the answer in a buffer of the calling thread. A
 * returned pointer therefore holds until the same thread's next call with a non-empty result, and
 * the caller must not free it.
 */
#include "Tovlink.h"

#include "EmployeeExports.h"
#include "LibraryThread.h"
#include "SaveExports.h"
#include "TDMDLL.h"
#include "WebUserExports.h"

#include <string>

namespace {

// One result buffer per calling thread; the empty result is a constant.
const char *result(const QString &text)
{
    // The literal leaves the buffer untouched, so an earlier pointer survives an empty result.
    if (text.isEmpty())
        return "";
    thread_local std::string buffer;
    buffer = text.toStdString();
    return buffer.c_str();
}

// A null pointer becomes an empty string, which is how RetrieveKeys calls without an argument.
QString argument(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

const char *call(const char *text, QString (*work)(TDMDLL &, const QString &))
{
    const QString arg = argument(text);
    // The lambda borrows arg and work, which live until run hands back the text. The text is
    // stored out here, on the calling thread, because the buffer is per thread and would otherwise
    // belong to the library thread.
    return result(LibraryThread::instance().run([&](TDMDLL &dm) { return work(dm, arg); }));
}

QString testReg(TDMDLL &dm, const QString &)
{
    return dm.connected() ? QStringLiteral("test 12345") : QString();
}

QString setConnection(TDMDLL &dm, const QString &text)
{
    return dm.SetConnectionText(text);
}

// The settings hold the e-mail login's password: that key is never handed out.
QString iniOptionsCustom(TDMDLL &dm, const QString &key)
{
    // Case is ignored, so "EMAILSETTINGS" gives an empty result too.
    if (key.compare(QLatin1String("emailSettings"), Qt::CaseInsensitive) == 0)
        return {};
    return dm.settings().readString(QStringLiteral("OptionsCustom"), key);
}

QString retrieveKeys(TDMDLL &dm, const QString &)
{
    return EmployeeExports::RetrieveKeys(dm);
}

// Differs from leaveApproval only in the flag given to SaveLeave.
QString leaveRequest(TDMDLL &dm, const QString &pairs)
{
    return WebUserExports::SaveLeave(dm, pairs, false);
}

QString leaveApproval(TDMDLL &dm, const QString &pairs)
{
    return WebUserExports::SaveLeave(dm, pairs, true);
}

// The call helper takes a plain function pointer, which cannot carry a captured value, so the kind
// of record is a template argument and each kind gets its own function.
template<SaveExports::Export which>
QString saveDetails(TDMDLL &dm, const QString &pairs)
{
    return SaveExports::save(dm, which, pairs);
}

using SaveExports::Export;

} // namespace

extern "C" {

// Answers without the library thread or a connection.
int Test1(void) { return 123; }
const char *TestReg(const char *text) { return call(text, testReg); }
const char *GetStaffAccess(const char *text) { return call(text, testReg); }
const char *SetConnection(const char *text) { return call(text, setConnection); }
const char *GetIniOptionsCustom(const char *key) { return call(key, iniOptionsCustom); }
const char *RetrieveKeys(void) { return call(nullptr, retrieveKeys); }
const char *EmployeeGetData(const char *pairs) { return call(pairs, EmployeeExports::EmployeeGetData); }
const char *EmployeeUpdate(const char *pairs) { return call(pairs, EmployeeExports::EmployeeUpdate); }
const char *EmployeeNew(const char *pairs) { return call(pairs, EmployeeExports::EmployeeNew); }
const char *GetWebUserEmployees(const char *user) { return call(user, WebUserExports::GetWebUserEmployees); }
const char *GetWebUserAreas(const char *user) { return call(user, WebUserExports::GetWebUserAreas); }
const char *GetWebUserLocations(const char *user) { return call(user, WebUserExports::GetWebUserLocations); }
const char *SaveLeaveRequest(const char *pairs) { return call(pairs, leaveRequest); }
const char *SaveLeaveApproval(const char *pairs) { return call(pairs, leaveApproval); }
const char *SaveCompanyDetails(const char *pairs) { return call(pairs, saveDetails<Export::Company>); }
const char *SaveContactDetails(const char *pairs) { return call(pairs, saveDetails<Export::Contact>); }
const char *SavePerformanceDetails(const char *pairs) { return call(pairs, saveDetails<Export::Performance>); }
const char *SaveHazardDetails(const char *pairs) { return call(pairs, saveDetails<Export::Hazard>); }
const char *SaveIncidentDetails(const char *pairs) { return call(pairs, saveDetails<Export::Incident>); }
const char *SaveEducationDetails(const char *pairs) { return call(pairs, saveDetails<Export::Education>); }
const char *SaveEmployeeDetails(const char *pairs) { return call(pairs, saveDetails<Export::Employee>); }

} // extern "C"
