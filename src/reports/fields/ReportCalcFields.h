#pragma once

#include "reports/catalogue/ReportTables.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace Engine {
class DataSet;
}

// The '@' fields of the listing reports: which a data set gets beside its base table's, and how a
// row's values are computed.
namespace ReportCustom {

// What the row routines read besides the row: the screen's spare tables, the copied fields of
// each related table, whether the Selected page shows, the checklist of the report's group.
struct CalcContext
{
    int dataSet = 0;
    ReportTables *tables = nullptr;
    ReportTables::ComponentOf componentOf;
    std::map<QString, QStringList> copiedFields; // by related component ("TStaff")
    bool selectedPageShown = false;
    bool questionsShown = false;
    int formCode = 0;
    int tabCode = 0;
    // Opens the checklist query for a form, tab and record key; the second module's when empty.
    std::function<void(int formCode, int tabCode, qint64 key)> openQuestions;
};

// AddNewCalcFields: the copied fields of the data set's related tables, its report-only fields,
// and for every data set @counter, @nowdate, @nowtime and @codeCalc, on the closed report table.
void AddNewCalcFields(Engine::DataSet &repTable, const QString &repFile, CalcContext &context);

// repTableCalcFields: the checklist answers, the data set's routines in order, CalcCommonFields.
void repTableCalcFields(Engine::DataSet &dataSet, const CalcContext &context);
void CalcCommonFields(Engine::DataSet &dataSet, const CalcContext &context);

// The related row's values copied into the calculated fields of the same name (non-null only).
void AssignCalcFields(Engine::DataSet &dataSet, const QString &lookupSource, const QString &keyField,
                      const QStringList &fieldList);

QString repBiogCalcFields(Engine::DataSet &dataSet, const CalcContext &context);
void repPositionCalcFields(Engine::DataSet &dataSet, const CalcContext &context);
void QuestionFieldsAssign(Engine::DataSet &dataSet, const CalcContext &context);

// All addresses or all phones of the owner row the key field names, one "type: text" line each.
void AddressAllCalc(Engine::DataSet &dataSet, const QString &locateField, const QString &keyField,
                    const QString &typeList, const QString &ownerSource, const QString &targetField,
                    const ReportTables::ComponentOf &componentOf);
void PhoneAllCalc(Engine::DataSet &dataSet, const QString &locateField, const QString &keyField,
                  const QString &typeList, const QString &ownerSource, const QString &targetField,
                  const ReportTables::ComponentOf &componentOf);
void repCompanyCalcFields(Engine::DataSet &dataSet, const CalcContext &context);

} // namespace ReportCustom
