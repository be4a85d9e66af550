/*
 * Rewrites texts character by character without changing their length. PasswordScramble runs
 * characters through a table under a state fed by the characters before them, while the other two
 * routines use XOR, so a second identical call restores the text, in ScrambleText only within 7
 * bits. Nothing is remembered between calls.
 */
#include "Scramblers.h"

#include <array>

namespace {

// One installation's fixed values: changing them makes stored passwords unreadable.
constexpr std::array<quint8, 96> passwordTable = {
    38, 79, 92, 68, 91, 19, 65, 45, 84, 10, 28, 20, 14, 11, 94, 22, 8,  51, 66, 77, 76, 15, 86, 3,
    95, 71, 61, 59, 74, 32, 87, 9,  35, 80, 16, 88, 62, 47, 93, 6,  44, 56, 2,  41, 7,  31, 33, 53,
    25, 17, 40, 73, 36, 21, 42, 54, 57, 50, 30, 82, 81, 39, 63, 5,  26, 1,  60, 37, 58, 48, 55, 75,
    18, 64, 49, 46, 24, 52, 43, 34, 13, 0,  27, 89, 69, 78, 12, 85, 67, 23, 4,  83, 70, 72, 90, 29};

constexpr std::array<quint8, 10> scrambleTable = {109, 86, 52, 48, 117, 73, 117, 60, 75, 42};

bool printable(char16_t c)
{
    return c >= 32 && c <= 127;
}

quint32 rotateLeft(quint32 value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

quint8 rotateRight(quint8 value)
{
    return quint8((value >> 1) | (value << 7));
}

} // namespace

namespace StrUtils {

void PasswordScramble(QString &text)
{
    const qsizetype length = text.size();
    quint32 state = quint32(length);
    for (qsizetype i = 0; i < length; ++i) {
        const quint32 remaining = quint32(length - i);
        const char16_t c = text.at(i).unicode();
        if (!printable(c))
            continue;
        if (remaining % 4 != 0)
            state = rotateLeft(state, 3);
        state = (state & ~quint32(0xFF)) | (state & 0x1F);
        const quint32 offset = c - 32;
        // The XOR touches only the low five bits, so an offset of 0 to 95 stays in its block of 32
        // and inside the 96 entries. For the text "A" the state goes from 1 to 8 by rotation, and
        // offset 33 gives index 33 ^ 8 = 41.
        const quint32 index = offset ^ (state & 31);
        state += remaining + offset;
        text[i] = QChar(char16_t(passwordTable[index] + 32));
    }
}

void KeyedXorCrypt(QString &text, const QString &key)
{
    if (text.isEmpty() || key.isEmpty())
        return;
    const qsizetype last = key.size() - 1;
    qsizetype j = last;
    // The state starts from the key's length and never takes in the text, which is why a second
    // pass undoes the first. A three-character key starts it at 2, then 3, then ~3 = 0xFC, rotated
    // to 0x7E. The key is read from its last character backwards.
    quint8 s = quint8(last & 0xFF);
    for (QChar &c : text) {
        if ((s & 0x08) == 0)
            s ^= 0x01;
        s = rotateRight(quint8(~s));
        const quint8 keyByte = quint8(key.at(j).unicode() & 0xFF);
        c = QChar(char16_t(c.unicode() ^ s ^ keyByte));
        if (--j < 0)
            j = last;
    }
}

} // namespace StrUtils

namespace TovrinCommonShare {

QString ScrambleText(const QString &text)
{
    QString result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        result[i] = QChar(char16_t((scrambleTable[size_t(i % 10)] ^ text.at(i).unicode()) & 0x7F));
    return result;
}

} // namespace TovrinCommonShare
