#pragma once

// The import field catalogue: the HR fields an import layout can fill, in the order the layout
// dialog offers them, with the caption the user sees for each.

#include <QString>
#include <QStringList>

namespace Catalogue {

// The field names as import layouts write them: Staff columns, and derived names beginning
// with "@" that the smart import reads itself.
const QStringList &importFieldNames();

// True for a name of the list above (exact case).
bool isImportField(const QString &name);

// The caption of an import field name: the fixed exceptions, then the rules for address,
// phone, "Rem", "spr" and "pay" names, else the name without "@" spaced into words.
QString importFieldCaption(const QString &name);

// "PayrollKey" → "Payroll Key", "BankBSB1" → "Bank BSB 1": a blank before a capital after a
// lower-case letter or a digit, before a capital that starts a word after capitals, and before a
// final digit after a letter.
QString spacedWords(const QString &text);

} // namespace Catalogue
