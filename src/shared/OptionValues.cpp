/*
 * Resolves option keys against one fixed table and reads or writes them in a MemIniFile under the
 * section and spelling the table gives. A key goes through find to an index built on first use;
 * the Definition found there supplies the section, the key and, for reads, a text default that is
 * converted to the wanted type. The overloads without an ini argument work on the single object
 * that store() returns, so what has been loaded into it decides what they see. The table and index
 * stay fixed, while values and recorded changes live in the MemIniFile.
 */
#include "shared/OptionValues.h"

#include "shared/MemIniFile.h"

#include <QHash>
#include <stdexcept>

namespace OptionValues {
namespace {

// Section names as they stand in the INI text. Changing one makes the readers look in another
// section, so values already stored under the old name would give way to the defaults.
constexpr const char *Options = "Options";
constexpr const char *Custom = "OptionsCustom";
constexpr const char *Report = "Report";

// Row shorthand for the table. The letter decides which reader value() picks; the typed readers
// and setters do not check it.
constexpr Type B = Type::Boolean;
constexpr Type I = Type::Integer;
constexpr Type F = Type::Float;
constexpr Type T = Type::Text;

// The default risk matrix, column-major, 100 items each.
constexpr const char *MatrixXYValues = "Almost Certain;Likely;Moderate;Unlikely;Rare;;;;;;Catastrophic;Major;Moderate;Minor;Insignificant;;;;;";
// Each run of ten items is one column, with five filled and five blank in the first five columns.
// The item at position column * 10 + row, both counted from 0, belongs to that cell: 24 is item
// 10, so it stands in column 1, row 0. The blank items must stay, since dropping one would shift
// all later cells.
constexpr const char *MatrixCell = "25;23;18;12;7;;;;;;24;22;16;11;6;;;;;;21;20;13;8;3;;;;;;19;15;10;5;2;;;;;;17;14;9;4;1;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;";
// Font colours in the same item order as MatrixCell. In the filled cells clWhite goes with the
// backgrounds clRed and $000080FF, and clBlack with the lighter ones, so a change to either list
// needs a look at the other.
constexpr const char *MatrixCellFont =
    "clWhite;clWhite;clWhite;clWhite;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clWhite;clWhite;clWhite;clWhite;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clWhite;clWhite;clWhite;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clWhite;clWhite;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clWhite;clWhite;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack;clBlack";
// Background colours, again in MatrixCell's item order. Item 3 is the cell valued 12: its
// background is $000080FF here and its font is clWhite in the list above.
constexpr const char *MatrixCellColour =
    "clRed;clRed;clRed;$000080FF;clYellow;clWhite;clWhite;clWhite;clWhite;clWhite;clRed;clRed;$000080FF;$000080FF;clYellow;clWhite;clWhite;clWhite;clWhite;clWhite;clRed;clRed;$000080FF;clYellow;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clRed;$000080FF;clYellow;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clRed;$000080FF;clYellow;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite;clWhite";

// Booleans default to off, numbers to 0 and texts to empty unless the row says otherwise.
const Definition definitions[] = {
    {Options, "Version", T, ""},
    {Options, "LastAccessed", T, ""},
    {Options, "EmailServiceUnit", T, ""}, // the e-mail notification service's systemd unit

    // Area timesheets
    {Custom, "areaConfirmInactive", B, "1"},
    {Custom, "areaGuidNewToAll", B, "1"},
    {Custom, "areaGuidNewWebVisible", B, "1"},
    {Custom, "areaHeadDecimal", I, "0"},
    {Custom, "areaShowHeadCount", B, "1"},
    {Custom, "areaShowWorkedTime", B, "1"},
    {Custom, "areaTimeDecimal", I, "0"},
    {Custom, "areaTimeframeUnit", I, "1"},
    {Custom, "areaTimePrefUnit", I, "1"},

    // Staff
    {Custom, "bioAddress", I, "0"},
    {Custom, "bioExitInterview", B, "0"},
    {Custom, "bioExitInterviewType", I, "0"},
    {Custom, "bioInitReview", B, "0"},
    {Custom, "bioInitReviewMonths", I, "0"},
    {Custom, "bioInitReviewType", I, "0"},
    {Custom, "bioInitTrain", B, "0"},
    {Custom, "bioInitTrainType", I, "0"},
    {Custom, "bioLeavePrefUnit", I, "0"},
    {Custom, "bioPositionAssign", B, "0"},
    {Custom, "bioPositionRole", I, "0"},
    {Custom, "bioUserLoginCreate", B, "0"},

    // Education
    {Custom, "educAutoApproved", B, "0"},

    // E-mail
    {Custom, "EmailFlag", B, "0"},
    {Custom, "emailMode", I, "2"},
    {Custom, "emailUserName", T, ""},
    {Custom, "emailSendInterval", I, "5"},
    {Custom, "emailProcessInterval", I, "60"},
    {Custom, "emailChangeInterval", I, "15"},
    {Custom, "emailIgnoreAfter", I, "7"},
    {Custom, "emailSettings", T, ""}, // the outside e-mail service's SMTP settings string
    {Custom, "emailCAFile", T, ""},   // certificate authorities the mail server is checked against; blank: the system's

    // General
    {Custom, "genNewContact", B, "0"},

    // Incidents and hazards
    {Custom, "incFirstAidAction", T, ""},
    {Custom, "incFirstAidRTWAction", T, ""},
    {Custom, "incFirstAidToActions", B, "0"},
    {Custom, "incFirstAidToRTW", B, "0"},
    {Custom, "incFollowupCareAction", T, ""},
    {Custom, "incFollowupCareRTWAction", T, ""},
    {Custom, "incFollowupCareToActions", B, "0"},
    {Custom, "incFollowupCareToRTW", B, "0"},
    {Custom, "incInsurerCompAction", T, ""},
    {Custom, "incInsurerToComp", B, "0"},
    {Custom, "incRegisterMessage", T, ""},
    {Custom, "incShowRegisterWarning", B, "0"},
    {Custom, "incMatrixEnabled", B, "0"},
    {Custom, "hzdMatrixEnabled", B, "0"},
    {Custom, "AutoNumberHazard", B, "0"},
    {Custom, "AutoNumberIncident", B, "0"},
    {Custom, "AutoEditPrefixHazard", T, ""},
    {Custom, "AutoEditPrefixIncident", T, ""},

    // Leave
    {Custom, "lveExportLeave", B, "0"},
    {Custom, "lveFileLocation", T, ""},
    {Custom, "lveFileName", T, ""},
    {Custom, "lveFileType", T, "Text file"},
    {Custom, "lveHideApprove", B, "0"},
    {Custom, "lveHideConfirm", B, "0"},
    {Custom, "lveLeaveExportRepItem", T, ""},
    {Custom, "lveLeavePrintRepItem", T, ""},
    {Custom, "lvePrintLeave", B, "0"},
    {Custom, "lveUseApprove", B, "1"},
    {Custom, "lveUseAutoApprove", B, "0"},
    {Custom, "lveUseAutoConfirm", B, "0"},
    {Custom, "lveUseConfirm", B, "1"},
    {Custom, "lveUsePayroll", B, "0"},
    {Custom, "Hours Per Day", F, "0"},
    {Custom, "Days Per Week", F, "0"},

    // Positions
    {Custom, "posDeleteEmployment", B, "1"},
    {Custom, "posEducQuickAutoEnter", B, "0"},
    {Custom, "posEducQuickMandatory", B, "1"},
    {Custom, "posEducQuickNotPresent", B, "1"},
    {Custom, "posSkillQuickAutoEnter", B, "0"},
    {Custom, "posSkillQuickHigher", B, "1"},
    {Custom, "posSkillQuickMandatory", B, "1"},
    {Custom, "posSkillQuickNotPresent", B, "1"},

    // Remuneration
    {Custom, "remAutoCalcSuper", B, "1"},
    {Custom, "remSuperPercent", F, "9"},

    // Structure
    {Custom, "StructureActive", B, "1"},
    {Custom, "strucPolNewToAll", B, "1"},
    {Custom, "strucPolNewWebVisible", B, "1"},
    {Custom, "LocationList", T, ""},

    // Web logins
    {Custom, "webAutoCreateLogin", B, "1"},
    {Custom, "webDefaultProfileCode", I, "2"},
    {Custom, "webDefaultSecQuestion", T, ""},
    {Custom, "webDefaultSecAnswer", T, ""}, // no built-in answer
    {Custom, "webFSF", B, "0"},
    {Custom, "webFSFLts", I, "0"},
    {Custom, "webFSS", B, "0"},
    {Custom, "webFSSLts", I, "0"},
    {Custom, "webSFF", B, "1"},
    {Custom, "webSFFLts", I, "2"},
    {Custom, "webSFS", B, "1"},
    {Custom, "webSFSLts", I, "3"},
    {Custom, "webGracePeriod", B, "0"},
    {Custom, "webGracePeriodDays", I, "0"},
    {Custom, "webLoginEmergencyContact", I, "1054"},
    {Custom, "webPayrollKey", B, "0"},
    {Custom, "webUniqueNbr", B, "0"},

    // Processes, display and connections
    {Custom, "AutoProcess", B, "0"},
    {Custom, "FieldDefinitions", B, "0"},
    {Custom, "PayrollRefreshRate", I, "1"},
    {Custom, "colourValues", T, ""},
    {Custom, "UseProxy", B, "0"},
    {Custom, "ProxyAddress", T, ""},
    {Custom, "ProxyPort", T, ""},
    {Custom, "ProxyUser", T, ""},
    {Custom, "ProxyPassword", T, ""},

    // Listing reports' page furniture
    {Report, "AlternateRow", B, "1"},
    {Report, "CompanyAlign", T, "Top Left"},
    {Report, "CompanyFlag", B, "1"},
    {Report, "CompanyText", T, ""},
    {Report, "DateAlign", T, "Top Left"},
    {Report, "DateFlag", B, "1"},
    {Report, "DateFormat", T, "Default"},
    {Report, "DateText", T, "Date:"},
    {Report, "FloatFormat", T, "Default"},
    {Report, "IconAlign", T, "Top Left"},
    {Report, "IconFlag", B, "1"},
    {Report, "MoneyFormat", T, "Default"},
    {Report, "NumberFormat", T, "Default"},
    {Report, "PageAlign", T, "Top Left"},
    {Report, "PageFlag", B, "1"},
    {Report, "PageText", T, "Page:"},
    {Report, "ReportExportPath", T, ""},
    {Report, "RichTextAsImage", B, "0"},
    {Report, "TitleAlign", T, "Top Centre"},

    // The hazard and incident risk matrices (hzd..., inc...; the enabled keys stand above)
    {Custom, "hzdMatrixX", I, "5"},
    {Custom, "hzdMatrixY", I, "5"},
    {Custom, "hzdMatrixXYFields", T, "Category2;Category3"},
    {Custom, "hzdMatrixXYLabels", T, "Likelihood;Consequence;Risk"},
    {Custom, "hzdMatrixXYValues", T, MatrixXYValues},
    {Custom, "hzdMatrixCell", T, MatrixCell},
    {Custom, "hzdMatrixCellFont", T, MatrixCellFont},
    {Custom, "hzdMatrixCellColour", T, MatrixCellColour},
    {Custom, "hzdUseAlertRisks", B, "0"},
    {Custom, "hzdAlertRisks", T, ""},
    {Custom, "hzdAlertMessage", T, ""},
    {Custom, "incMatrixX", I, "5"},
    {Custom, "incMatrixY", I, "5"},
    {Custom, "incMatrixXYFields", T, "Category2;Category3"},
    {Custom, "incMatrixXYLabels", T, "Likelihood;Consequence;Risk"},
    {Custom, "incMatrixXYValues", T, MatrixXYValues},
    {Custom, "incMatrixCell", T, MatrixCell},
    {Custom, "incMatrixCellFont", T, MatrixCellFont},
    {Custom, "incMatrixCellColour", T, MatrixCellColour},
    {Custom, "incUseAlertRisks", B, "0"},
    {Custom, "incAlertRisks", T, ""},
    {Custom, "incAlertMessage", T, ""},

    // Each user's own settings (OptionsStore::UserIni)
    {"OptionsBiog", "bioCompany", I, "0"},
};

// The lookup from lower-case key to table row. The section is not part of the lookup, so a key has
// to be unique across the whole table: the same key in two sections, or in two spellings that
// differ only by case, would leave just the later row reachable.
const QHash<QString, const Definition *> &index()
{
    // Built once, on the first call, and shared by later lookups.
    static const QHash<QString, const Definition *> byKey = [] {
        QHash<QString, const Definition *> map;
        // The loop must bind by reference. The map stores addresses of the table's own rows, which
        // last as long as the program; a copy made per turn would leave dangling pointers.
        for (const Definition &definition : definitions)
            map.insert(QString::fromLatin1(definition.key).toLower(), &definition);
        return map;
    }();
    return byKey;
}

// The strict form of find, for callers that need a section and a default to go on. The exception
// carries the key as the caller spelt it, which helps to trace a misspelling.
const Definition &definitionOf(const QString &key)
{
    if (const Definition *definition = find(key))
        return *definition;
    throw std::invalid_argument("unknown option key " + key.toStdString());
}

} // namespace

// Lowers the key just as index() does when it builds the map; the two must stay alike or keys with
// capitals would no longer be found.
const Definition *find(const QString &key)
{
    return index().value(key.toLower(), nullptr);
}

// One object for the whole program, made on the first call and handed out by reference, so that
// what one caller loads or writes is seen by the others. It starts empty, and until something is
// loaded the readers return the table's defaults.
MemIniFile &store()
{
    static MemIniFile ini;
    return ini;
}

// The default applies when the key is missing or its text does not read as an integer.
// "areaConfirmInactive" has the default "1", so an empty store gives true, while a stored "0"
// gives false.
bool boolean(const MemIniFile &ini, const QString &key)
{
    const Definition &d = definitionOf(key);
    // Only the exact text "1" makes a true default; any other default text counts as false.
    return ini.readBool(d.section, d.key, QByteArrayView(d.defaultValue) == "1");
}

// The table's default is text and is converted on each call: "emailSendInterval" holds "5", so a
// store without the key gives 5. A default that is no integer, such as an empty text, converts to
// 0.
qint64 integer(const MemIniFile &ini, const QString &key)
{
    const Definition &d = definitionOf(key);
    return ini.readInteger(d.section, d.key, QString::fromLatin1(d.defaultValue).toLongLong());
}

double real(const MemIniFile &ini, const QString &key)
{
    const Definition &d = definitionOf(key);
    return ini.readFloat(d.section, d.key, QString::fromLatin1(d.defaultValue).toDouble());
}

// The default stands in for a missing key, so "lveFileType" gives "Text file" when the store has
// no such entry.
QString text(const MemIniFile &ini, const QString &key)
{
    const Definition &d = definitionOf(key);
    return ini.readString(d.section, d.key, QString::fromLatin1(d.defaultValue));
}

// For a key in the table, the declared type picks the reader, and the QVariant holds a bool, a
// qint64, a double or a QString accordingly. "emailMode" is declared Integer with the default "2",
// so an empty store gives the number 2 and not the text.
QVariant value(const MemIniFile &ini, const QString &key)
{
    const Definition *definition = find(key);
    switch (definition ? definition->type : Type::Text) {
    case Type::Boolean:
        return boolean(ini, key);
    case Type::Integer:
        return integer(ini, key);
    case Type::Float:
        return real(ini, key);
    // Text has its own case and there is no default label, so a compiler that checks enum switches
    // can point out a Type added later without a reader.
    case Type::Text:
        break;
    }
    return text(ini, key);
}

// Shorthands for the installation's options. Settings kept in another MemIniFile, such as a user's
// own, need the overloads that take it.
bool boolean(const QString &key) { return boolean(store(), key); }
qint64 integer(const QString &key) { return integer(store(), key); }
double real(const QString &key) { return real(store(), key); }
QString text(const QString &key) { return text(store(), key); }

// Writes under the table's section and spelling, whatever case the caller used. The write also
// enters the object's change list, from which it can later be merged into a stored text.
void setBoolean(MemIniFile &ini, const QString &key, bool value)
{
    const Definition &d = definitionOf(key);
    ini.writeBool(d.section, d.key, value);
}

// Neither the declared type nor a range is checked, so the caller picks the setter that fits the
// key and keeps the number sensible.
void setInteger(MemIniFile &ini, const QString &key, qint64 value)
{
    const Definition &d = definitionOf(key);
    ini.writeInteger(d.section, d.key, value);
}

// The text is passed on as given, even for a key of another type. A typed reader falls back to the
// default if it cannot read what was stored here.
void setText(MemIniFile &ini, const QString &key, const QString &value)
{
    const Definition &d = definitionOf(key);
    ini.writeString(d.section, d.key, value);
}

} // namespace OptionValues
