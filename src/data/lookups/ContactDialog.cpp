#include "ContactDialog.h"

namespace CommonData {

namespace {

constexpr int CancelResult = 2;

class CancellingDialog : public ContactDialog
{
public:
    int Execute(const QString &, const QString &, const QString &) override { return CancelResult; }
    ContactDialogValues values() const override { return {}; }
};

ContactDialog::Factory &installed()
{
    static ContactDialog::Factory factory;
    return factory;
}

} // namespace

QString ContactDialog::GetDisplayName(const QString &separator) const
{
    const ContactDialogValues shown = values();
    return shown.surname + QLatin1Char(',') + shown.firstName + separator + shown.title;
}

void ContactDialog::setFactory(Factory factory)
{
    installed() = std::move(factory);
}

std::unique_ptr<ContactDialog> ContactDialog::create()
{
    if (installed())
        return installed()();
    return std::make_unique<CancellingDialog>();
}

} // namespace CommonData
