#pragma once

#include "TemplateFiles.h"

// The reading of a template file's statements, shared by its parse and its refusals.
namespace TemplateFiles::Reading {

[[noreturn]] void refuse(int line, const QString &why);

// The rows of the text after the first line (which is line 2 of the file), into parsed.
void readRows(const QString &body, ReadWith how, Parsed &parsed);

} // namespace TemplateFiles::Reading
