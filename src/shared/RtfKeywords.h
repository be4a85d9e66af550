#pragma once

#include <QString>

// The filter that keeps only the RTF control words the system knows in a text (the e-mail merge
// passes merged reports through it).
namespace TovrinCommonShare {

// True when the lower-cased word is one of the known control words.
bool IsRTFKeyword(const QString &word);

// Keeps each known control word with the text that follows it; other control words and their
// text are dropped except for braces and line breaks.
QString RTFToPlainText(const QString &text);

} // namespace TovrinCommonShare
