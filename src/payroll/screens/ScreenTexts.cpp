/*
 * Wraps field access by name and the program's message dialog in short calls, so that screens need
 * not repeat the conversions and arguments.
 */
#include "ScreenTexts.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/MessageDialog.h"

namespace PayrollScreens {

QString text(const Engine::DataSet &set, const char *field)
{
    return set.fieldByName(QLatin1String(field))->asString();
}

void setText(Engine::DataSet &set, const char *field, const QString &value)
{
    set.fieldByName(QLatin1String(field))->setAsString(value);
}

// Kind 0 is the Yes/No box and kind 5 the OK box; value only fills the parameter and is not read.
bool yes(const QString &question, const QString &caption)
{
    QVariant value;
    return TovrinCommon::DisplayDialog(0, caption, question, QString(), QString(), false, value) == int(DialogResult::Yes);
}

void tell(const QString &text)
{
    QVariant value;
    TovrinCommon::DisplayDialog(5, QString(), text, QString(), QString(), false, value);
}

} // namespace PayrollScreens
