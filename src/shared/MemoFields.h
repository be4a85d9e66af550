#pragma once

class MemIniFile;

namespace Engine {
class Field;
}

// Moving INI texts and rich text between memo fields and their in-memory forms.
namespace TovrinCommonShare {

// The INI object's whole content becomes the field's text.
void MemoFieldToIni(MemIniFile &ini, const Engine::Field &memo);
// The field's dataset goes into edit, the field gets the INI text, the record is posted.
// A lock conflict or a missing field reaches the caller.
void IniToMemoField(const MemIniFile &ini, Engine::Field &memo);
// The plain text of a rich-text memo into its companion field (the memo's name + "Plain") of
// the same dataset, which must be in edit.
void ShareStoreRTFStripped(const Engine::Field &memo);

} // namespace TovrinCommonShare
