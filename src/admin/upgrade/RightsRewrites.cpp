// The rights texts and attachment codes the custom steps rewrite.

#include "CustomSteps.h"

#include "foundation/Rights.h"

#include <utility>

namespace Upgrade {

namespace {

// Target, source: applied in this order on the 571-position copy.
constexpr std::pair<int, int> step2CopiesBefore[] = {{82, 81},   {232, 231}, {93, 92},   {243, 242},
                                                     {92, 91},   {242, 241}, {131, 130}, {281, 280}};
// The order matters: 562 to 565 each take the value of their right-hand neighbour before that
// neighbour is overwritten. Position 566 is only read, and so ends up in both 565 and 567.
constexpr std::pair<int, int> step2CopiesAfter[] = {{562, 563}, {563, 564}, {564, 565}, {565, 566}, {567, 566}};

// A text that is too short is first filled with N up to the position, so the write always lands
// inside it.
void setAt(QString &rights, int position, QChar value)
{
    if (rights.size() <= position)
        rights = rights.leftJustified(position + 1, QLatin1Char('N'));
    rights[position] = value;
}

QChar at(const QString &rights, int position)
{
    return position < rights.size() ? rights.at(position) : QLatin1Char('N');
}

} // namespace

void shiftRightsOfStep2(QString &rights)
{
    rights = Rights::padded(rights);
    for (const auto &[target, source] : step2CopiesBefore)
        rights[target] = rights.at(source);
    // Runs from the top down, so that each value is read before it is overwritten. Upwards, the
    // value at 331 would spread through to 349.
    for (int position = 348; position >= 331; --position)
        rights[position + 1] = rights.at(position);
    rights[330] = QLatin1Char('Y');
    for (const auto &[target, source] : step2CopiesAfter)
        rights[target] = rights.at(source);
}

void rightsOfStep5(QString &rights, bool isAdmin)
{
    if (isAdmin)
        for (int position : {552, 557})
            setAt(rights, position, QLatin1Char('N'));
    // Surrounding blanks go first, so that the four new rights follow directly on the last stored
    // one.
    rights = rights.trimmed() + QStringLiteral("YYYY");
}

void rightsOfStep9(QString &rights)
{
    if (rights.isEmpty())
        return;
    // A text of 571 positions already has the right length. Others get a Y at 558, or at their end
    // when shorter.
    if (rights.size() != 571)
        rights.insert(qMin<qsizetype>(558, rights.size()), QLatin1Char('Y'));
    setAt(rights, 45, at(rights, 44));
    setAt(rights, 195, at(rights, 194));
}

// Raises the tab number at the end of an attachment code by one: with the prefix Inc, Inc_12_3
// becomes Inc_12_4. Codes with another prefix, without a number after the last underscore, or with
// a tab outside 1 to 3 come back unchanged.
QString shiftedIncidentAttachCode(const QString &code, const QString &prefix)
{
    if (!code.startsWith(prefix))
        return code;
    const qsizetype separator = code.lastIndexOf(QLatin1Char('_'));
    // An underscore inside the prefix does not introduce a tab number.
    if (separator < prefix.size())
        return code;
    bool ok = false;
    const int tab = code.mid(separator + 1).toInt(&ok);
    if (!ok || tab < 1 || tab > 3)
        return code;
    return code.left(separator + 1) + QString::number(tab + 1);
}

} // namespace Upgrade
