#include "ContactCalc.h"

#include <QtGlobal>

namespace CommonDataCalc {

void TcomContactCalcFields(Engine::DataSet &contact)
{
    Q_UNUSED(contact)
}

} // namespace CommonDataCalc
