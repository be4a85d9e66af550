/*
 * Builds the text keys for attachments and e-mail from a product prefix, the kind's catalogue code
 * and the record's numbers.
 */
#include "RecordKeys.h"

#include "screens/catalogue/FormCatalogue.h"

namespace RecordKeys {

namespace {
const QString ProductCode = QStringLiteral("HR");

QString codeOf(int kind)
{
    // The upper bound is inclusive. A kind outside the range gives an empty code, so the key then
    // holds only the prefix and the numbers.
    return kind >= 0 && kind <= TovrinCommon::NumberOfScreens ? TovrinCommon::FormInfo[size_t(kind)].Code : QString();
}
} // namespace

int mainKeyKind(int kind)
{
    return kind >= 2 && kind <= 5 ? 2 : kind;
}

QString mainAttachKey(int kind, qint64 code)
{
    // Kinds 2 to 5 give one key for the same person: kind 4 with code 17 ends in 17 after kind 2's
    // catalogue code.
    return ProductCode + codeOf(mainKeyKind(kind)) + QString::number(code);
}

QString childAttachKey(int kind, qint64 childCode, int tab)
{
    // The underscore keeps code 1 on tab 23 ("1_23") apart from code 12 on tab 3 ("12_3").
    return ProductCode + codeOf(kind) + QString::number(childCode) + QLatin1Char('_') + QString::number(tab);
}

QString mainEmailPrefix(int kind)
{
    return ProductCode + codeOf(mainKeyKind(kind));
}

QString childEmailPrefix(int kind, int tab)
{
    return ProductCode + codeOf(kind) + QLatin1Char('_') + QString::number(tab);
}

QString counterText(int count)
{
    if (count == 0)
        return QStringLiteral("No") + QStringLiteral(" entries");
    if (count == 1)
        return QStringLiteral("1") + QStringLiteral(" entry");
    return QString::number(count) + QStringLiteral(" entries");
}

} // namespace RecordKeys
