#pragma once

#include <QString>

// The reversible and one-way scramblers older installations stored passwords with. They are
// kept to read and compare what those installations wrote; nothing new is stored through them
// (see PasswordHash and SealedSecret).
namespace StrUtils {

// One-way: each printable character (codes 32 to 127) is replaced through a fixed table, driven
// by a state that depends only on the text; other characters stay. Changes the text in place.
void PasswordScramble(QString &text);

// XOR with the key under a running state byte; applying it again with the same key restores
// the text. Nothing happens when the text or the key is empty.
void KeyedXorCrypt(QString &text, const QString &key);

} // namespace StrUtils

namespace TovrinCommonShare {

// Each character XOR a fixed table entry (position mod 10), keeping the low 7 bits; applying it
// again restores any 7-bit text.
QString ScrambleText(const QString &text);

} // namespace TovrinCommonShare
