#pragma once

#include <QString>
#include <array>

class MemIniFile;
namespace Engine {
class MemTable;
}

// The catalogues that describe the record screens: the record kinds (screens) and their tabs.
// They are read from the options sections "Forms" and "Tabs" (built-in rows when a section has
// no keys) into the memory tables TmemForm and TmemTab, and from there into the program-wide
// arrays FormInfo and TabInfo that the record window, attachments, e-mail and field
// descriptions read.

struct TSubFormInfo
{
    QString Code;
    QString Description;
    QString Name;
    bool Custom = false;
    int SelectorType = 0;
    bool Open = false;         // a record window of the kind is open
    int SelectorPosition = -1; // 1-based place in the selector; -1 when not listed
    bool Visible = false;
};

struct TTabs
{
    QString Name;
    QString Caption;
    bool Visible = true;
};

namespace TovrinCommon {

inline constexpr int NumberOfScreens = 15;
inline constexpr int NumberOfTabs = 10;

// Indexed by record kind 0..15.
extern std::array<TSubFormInfo, NumberOfScreens + 1> FormInfo;
// Indexed by kind * 10 + tab - 1 (tab 1..10).
extern std::array<TTabs, (NumberOfScreens + 1) * NumberOfTabs> TabInfo;

int tabIndex(int kind, int tab); // -1 outside the arrays
TTabs &tabOf(int kind, int tab); // kind 0..15, tab 1..10

} // namespace TovrinCommon

namespace FormCatalogue {

// The fields of the two memory tables, in their order; call before opening.
void defineFormTable(Engine::MemTable &memForm);
void defineTabTable(Engine::MemTable &memTab);

// Kinds 1..15 without code, name or flags, not listed, with ten visible unnamed tabs each.
void clearKinds();
// Each row of TmemForm into FormInfo at the row's position (Open cleared); rows past kind 15
// are ignored.
void copyForms(Engine::MemTable &memForm);
// Each row of TmemTab into TabInfo at kind * 10 + number - 1.
void copyTabs(Engine::MemTable &memTab);
// Completes TabInfo with the tabs later versions brought, each only where its slot is empty;
// true when one was added.
bool addLaterTabs();
// TFMain.SaveScreenLayout: both memory tables rewritten from the arrays.
void saveScreenLayout(Engine::MemTable &memForm, Engine::MemTable &memTab);

// Makes the catalogue the answer to the data modules' "is this kind or tab shown"
// (MainWindowServices::FormVisible, TabVisible); load does it first.
void answerVisibility();

// The main window's start: clear, fill and copy both catalogues, add the later tabs and
// rewrite the tables when one was added (returned). Both tables are opened here.
bool load(Engine::MemTable &memForm, Engine::MemTable &memTab, const MemIniFile &options);

} // namespace FormCatalogue

namespace Custom {

// Fill TmemForm (open) from the options section "Forms": the Nth key (from 0) is kind N;
// thirteen built-in kinds when the section has no keys. A value that does not parse is
// reported as "(PRG) Custom.FormRecordsAdd"; the rows appended before it stay.
void FormRecordsAdd(Engine::MemTable &memForm, const MemIniFile &options);
// The same for TmemTab over section "Tabs" (forty-five built-in tabs).
void TabRecordsAdd(Engine::MemTable &memTab, const MemIniFile &options);
// The other way: every row of TmemForm (unfiltered, from the first) as "Forms"/n, n counting
// rows from 0, and of TmemTab as "Tabs"/n from 1, in the formats the two above read; the
// catalogue arrays take each row's names and visibility. Both sections are written anew.
void FormRecordsWrite(Engine::MemTable &memForm, Engine::MemTable &memTab, MemIniFile &options);

} // namespace Custom
