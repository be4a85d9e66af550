#pragma once

#include <QString>

// Rich text as the HTML body of a mail: one P element per paragraph (LI round a bulleted one),
// one FONT element per run of equal character attributes; no document element.
QString RtfToHtml(const QString &rtf);
