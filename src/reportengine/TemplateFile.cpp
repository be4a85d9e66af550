/*
 * Writes a report to a template file and reads it back, leaving the text itself to TemplateFormat.
 */
#include "TemplateFile.h"

#include "ReportError.h"
#include "TemplateFormat.h"

#include <QFile>
#include <QSaveFile>

namespace ReportEngine {

void TemplateFile::save(const Report &report, const QString &fileName)
{
    // QSaveFile replaces the target on commit, so a write that fails leaves the old template as it
    // was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(TemplateFormat::save(report)) < 0 || !file.commit())
        throw ReportError(QStringLiteral("The template file \"%1\" cannot be written: %2").arg(fileName, file.errorString()));
}

void TemplateFile::load(Report &report, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("The template file \"%1\" cannot be read: %2").arg(fileName, file.errorString()));
    TemplateFormat::load(report, file.readAll(), fileName);
}

} // namespace ReportEngine
