#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace CommonData {

// What the quick new-contact dialog holds when it closes.
struct ContactDialogValues
{
    QString surname;
    QString firstName;
    QString title;
    QString otherNames;
    QString preferredName;
    QString sex;
    QString birthDate; // as typed, in the short date format
    qint64 companyCode = 0;
    QString jobPosition;
    QString emailAddress;
    QString emailAddress2;
    QString category;
    QString linkingKey;
};

// TFContactDialog as the rules use it; the screens install a factory. Without one every dialog
// is cancelled, so nothing is created behind the user's back.
class ContactDialog
{
public:
    virtual ~ContactDialog() = default;

    // Shows the three texts, trimmed, and the dialog modally: 1 for OK.
    virtual int Execute(const QString &surname, const QString &firstName, const QString &title) = 0;
    virtual ContactDialogValues values() const = 0;

    // Surname, ",", first name, the separator and the title.
    QString GetDisplayName(const QString &separator) const;

    using Factory = std::function<std::unique_ptr<ContactDialog>()>;
    static void setFactory(Factory factory);
    static std::unique_ptr<ContactDialog> create();
};

} // namespace CommonData
