/*
 * Bridges memo fields and their in-memory forms: INI text passes through MemIniFile in both
 * directions, rich text goes one way through RtfReader.
 */
#include "MemoFields.h"

#include "MemIniFile.h"
#include "RtfReader.h"

#include "engine/DataSet.h"
#include "engine/Field.h"

namespace TovrinCommonShare {

void MemoFieldToIni(MemIniFile &ini, const Engine::Field &memo)
{
    // This counts as a load, so ini's change list starts empty.
    ini.setText(memo.asString());
}

void IniToMemoField(const MemIniFile &ini, Engine::Field &memo)
{
    Engine::DataSet *dataSet = memo.dataSet();
    dataSet->edit();
    memo.setAsString(ini.text());
    dataSet->post();
}

void ShareStoreRTFStripped(const Engine::Field &memo)
{
    Engine::Field *plain = memo.dataSet()->fieldByName(memo.fieldName() + QStringLiteral("Plain"));
    plain->setAsString(RtfReader::plainText(memo.asString()));
}

} // namespace TovrinCommonShare
