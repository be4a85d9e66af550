#pragma once

#include "engine/Errors.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A custom report's definition: its setup, report and post SQL, its criteria and three names,
// stored as XML text in the library item. Widget-free; the criteria dialog and the editor use it.
namespace CustomReports {

// One criterion; every field is text as the editor writes it.
struct TCustomSqlField
{
    QString allow_all;
    QString name;
    QString operator_; // "operator" is a C++ keyword
    QString description;
    QString value;
    QString data_type;
    QString alias;
    QString lookup_sql;
    QString key_field;
    QString list_fields;

    bool allowsAll() const { return allow_all.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0; }
    bool operator==(const TCustomSqlField &) const = default;
};

// The ordered criteria list; it owns its criteria.
class TCustomSqlFields
{
public:
    TCustomSqlField *Add();
    void Clear();
    void Delete(int index);
    // The first criterion whose name and alias both equal the arguments, case-sensitive.
    TCustomSqlField *Find(const QString &name, const QString &alias) const;
    int Count() const { return int(m_items.size()); }
    // None when the index is out of range.
    TCustomSqlField *GetItem(int index) const;

private:
    std::vector<std::unique_ptr<TCustomSqlField>> m_items;
};

// A definition text the XML reader refuses; the definition is left as it was.
class DefinitionError : public Engine::EngineError
{
public:
    using EngineError::EngineError;
};

class TCustomReportSql
{
public:
    TCustomSqlFields Criteria;
    QStringList SetupSql;
    QStringList ReportSql;
    QStringList PostSql;
    QString Description;
    QString MenuCategory;
    QString DataView;

    // Empty text or a lone CR LF changes nothing; a text that does not parse throws
    // DefinitionError before anything changes.
    void LoadFromXml(const QString &text);
    QString SaveToXml() const;
    // Empties the SQL texts and the criteria; the three names stay.
    void Clear();
};

// A SQL text as stored: its lines joined by CR LF with one after the last.
QString joinSqlLines(const QStringList &lines);
// Lines split at any line break; a final break gives no empty last line.
QStringList splitSqlLines(const QString &text);

} // namespace CustomReports
