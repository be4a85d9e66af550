#pragma once

#include <QString>

namespace ReportEngine {

class Report;

// Templates in files, in the template format. Both throw ReportError naming the file.
namespace TemplateFile {

void save(const Report &report, const QString &fileName);
void load(Report &report, const QString &fileName);

} // namespace TemplateFile

} // namespace ReportEngine
