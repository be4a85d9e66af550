#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace AdministrationServices {
class LoginWindow;
}
class TFMain;
class TCommonTables;
class EmailTablesModule;
class TFAddress;
class TFLoading;
class TSecurityTables;

// The application object of the program: it runs the start-up steps in their fixed order, owns
// the data modules and lasting windows they create, and frees them in the reverse order, the
// security module last. After a failed step nothing more is created; the objects made so far
// are freed as at shut-down.
class ApplicationContext
{
public:
    ApplicationContext();
    ~ApplicationContext(); // ShutDown
    ApplicationContext(const ApplicationContext &) = delete;
    ApplicationContext &operator=(const ApplicationContext &) = delete;

    // The start-up with Starting set around it. True when the message loop may run: no step
    // failed and the log-in was not cancelled.
    bool Start();
    // The log-in was cancelled: the program ends at once, without an error.
    bool cancelled() const { return m_cancelled; }
    // The start-up of the outside e-mail service (mode 0): no window and no log-in; the data
    // modules the passes need, then both passes on their timers. False, with the reason written
    // to the program's error output, when the service cannot run.
    bool StartService();
    // Frees what the start-up made, last created first.
    void ShutDown();

    // The names of the objects owned, in creation order ("SecurityTables", "RuvasterTables",
    // "CommonTables", "EmailTables", "CustomTables", "CustomTables1", "PaylinkTables",
    // "MainScreen", "AddressScreen", "PhoneScreen", "RunLog").
    QStringList owned() const;
    // Called with each object's name just before it is freed.
    std::function<void(const QString &)> freeing;

    TSecurityTables *security() const { return m_security; }
    TCommonTables *common() const { return m_common; }
    EmailTablesModule *email() const { return m_email; }
    TFMain *mainWindow() const { return m_main; }

private:
    enum class Next { Go, Finish, End };
    enum class When { Always, NoError };
    struct Step
    {
        const char *progress; // shown on the log-in window; nullptr for none
        When progressWhen;
        Next (ApplicationContext::*run)();
        When runWhen;
    };
    static const Step steps[];
    static const Step serviceSteps[];
    bool runSteps(const Step *first, int count);

    Next ShowLoading();
    Next CreateSecurity();
    Next CheckSecurity();
    Next CreateRostering();
    Next LogIn();
    Next ShowProgress();
    Next CreateCommon();
    Next CreateEmail();
    Next CreateCustom();
    Next LoadPayroll();
    Next CreateMainScreen();
    Next CreateAddressScreen();
    Next CreatePhoneScreen();
    Next CreateRunLog();
    Next ShowMainScreen();
    Next FinishProgress();
    Next ServiceLogIn();
    Next StartEmailService();

    void progress(const QString &text);
    void freeLoading();

    template <typename T>
    T *own(const QString &name, std::unique_ptr<T> object)
    {
        T *raw = object.get();
        m_owned.push_back({name, std::shared_ptr<void>(std::move(object))});
        return raw;
    }

    struct Owned
    {
        QString name;
        std::shared_ptr<void> object;
    };
    std::vector<Owned> m_owned;
    std::unique_ptr<AdministrationServices::LoginWindow> m_login; // from the log-in to the end of start-up
    TFLoading *m_loading = nullptr;
    TSecurityTables *m_security = nullptr;
    TCommonTables *m_common = nullptr;
    EmailTablesModule *m_email = nullptr;
    TFMain *m_main = nullptr;
    TFAddress *m_address = nullptr;
    bool m_cancelled = false;
    bool m_service = false; // the e-mail service's start: nothing is shown
};
