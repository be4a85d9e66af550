#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace ReportEngine {

class Component;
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

// A component property by its template key, as the template writes it; the designer edits
// properties through these. Throws ReportError for an unknown key or value.
QJsonValue componentProperty(const Component &component, const QString &key);
void setComponentProperty(Component &component, const QString &key, const QJsonValue &value);
// The names an enumerated key ("alignment", "variable", "calc", "lineSide", "shape") takes, in
// the enumeration's order; empty for other keys.
QStringList enumerationNames(const QString &key);

} // namespace TemplateFormat

} // namespace ReportEngine
