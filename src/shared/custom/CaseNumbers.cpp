#include "CustomDataShare.h"

#include "shared/NameFormat.h"
#include "shared/OptionValues.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"

#include <limits>

namespace CustomDataShare {

namespace {

struct CaseNumbering
{
    int recordKind;
    const char *optionKey;
    int counterRow;
};

const CaseNumbering numberings[] = {
    {6, "AutoNumberHazard", 821},
    {7, "AutoNumberIncident", 822},
};

const CaseNumbering *numberingOf(int recordKind)
{
    for (const CaseNumbering &numbering : numberings)
        if (numbering.recordKind == recordKind)
            return &numbering;
    return nullptr;
}

// Six digits at least; a sequence past 999999 goes on with more digits rather than repeating.
QString nextCaseNumber(const QString &stored, int counterRow)
{
    qint64 number = 0;
    try {
        number = TovrinCommonShare::DigitsToInt(stored);
    } catch (const Engine::ConversionError &error) {
        throw Engine::ConversionError(QStringLiteral("The case number '%1' of counter row %2 has too many digits: %3")
                                          .arg(stored)
                                          .arg(counterRow)
                                          .arg(error.message()));
    }
    if (number == std::numeric_limits<qint64>::max())
        throw Engine::ConversionError(QStringLiteral("The case number '%1' of counter row %2 cannot be advanced")
                                          .arg(stored)
                                          .arg(counterRow));
    return TovrinCommonShare::TextBeforeDigits(stored) + QString::number(number + 1).rightJustified(6, u'0');
}

} // namespace

QString NextCaseNumber(int recordKind, Engine::DataSet &codes)
{
    const CaseNumbering *numbering = numberingOf(recordKind);
    if (!numbering || !OptionValues::boolean(QString::fromLatin1(numbering->optionKey)))
        return QString();
    Engine::Field *lastNumber = codes.fieldByName(QStringLiteral("ParameterString2"));
    if (!codes.locate(QStringLiteral("Code"), numbering->counterRow))
        return QString();
    // The stored number is read only once the edit holds the row's lock and has read it again,
    // so that two sessions never start from the same number.
    codes.edit();
    try {
        const QString caseNumber = nextCaseNumber(lastNumber->asString(), numbering->counterRow);
        lastNumber->setAsString(caseNumber);
        codes.post();
        return caseNumber;
    } catch (...) {
        if (codes.isEditing())
            codes.cancel();
        throw;
    }
}

} // namespace CustomDataShare
