#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>

namespace ReportEngine {

class DisplayFormat;

// What a function sees of the run besides its arguments.
struct FunctionContext
{
    const DisplayFormat *formatter = nullptr;
    QDateTime now;
};

// A report-language function: a name templates call it by, its declaration as report authors
// see it ("function UpperCase(const S: string): string;"), a category for the designer's list,
// how many arguments it takes and the code.
struct ReportFunction
{
    QString name;
    QString declaration;
    QString category;
    int minArguments = 0;
    int maxArguments = 0;
    std::function<QVariant(const QVariantList &arguments, const FunctionContext &context)> call;
};

// The functions templates may call. The engine registers its built-ins on first use; the program
// adds its own (names are matched without regard to case). Nothing here reads stored secrets:
// there is deliberately no function that decodes passwords.
class FunctionRegistry
{
public:
    static FunctionRegistry &instance();

    // Replaces a function of the same name.
    void add(ReportFunction function);
    bool remove(const QString &name);
    const ReportFunction *find(const QString &name) const;
    bool contains(const QString &name) const { return find(name) != nullptr; }
    QStringList names() const;

private:
    FunctionRegistry();
    std::map<QString, ReportFunction> m_functions; // key: upper-cased name
};

} // namespace ReportEngine
