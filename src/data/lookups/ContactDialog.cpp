/*
 * Holds the installable factory behind the new-contact dialog and builds the display name from its
 * values. With no factory installed, create() hands out a dialog that answers cancel without
 * showing anything.
 */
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
    // Built on first use, so a factory may be installed even from another file's static
    // initialiser.
    static ContactDialog::Factory factory;
    return factory;
}

} // namespace

// Smith, Ann and Dr give "Smith,Ann,Dr" for the separator "," and "Smith,Ann Dr" for a blank one.
QString ContactDialog::GetDisplayName(const QString &separator) const
{
    const ContactDialogValues shown = values();
    // A blank separator still parts the first name from the title.
    const QString between = separator.trimmed().isEmpty() ? QStringLiteral(" ") : separator;
    return shown.surname + QLatin1Char(',') + shown.firstName + between + shown.title;
}

void ContactDialog::setFactory(Factory factory)
{
    installed() = std::move(factory);
}

std::unique_ptr<ContactDialog> ContactDialog::create()
{
    // ContactNotInList uses the result without a null test, so an installed factory must return a
    // dialog.
    if (installed())
        return installed()();
    return std::make_unique<CancellingDialog>();
}

} // namespace CommonData
