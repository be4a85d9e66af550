#pragma once

#include <QByteArray>
#include <QString>

namespace ReportEngine {

class Report;

// The template format: UTF-8 JSON, tagged and versioned (see README.md in this folder).
namespace TemplateFormat {

constexpr int currentVersion = 1;
QString formatTag(); // "PeplarSafrin.ReportTemplate"

QByteArray save(const Report &report);
// Replaces the report's model with the template's and runs the load-end event. Throws
// ReportError for text that is not a template, a newer version, or an unknown kind or value;
// the report is left unchanged then.
void load(Report &report, const QByteArray &text, const QString &sourceName = QString());

} // namespace TemplateFormat

} // namespace ReportEngine
