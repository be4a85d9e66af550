#pragma once

#include <QString>

namespace Engine {
class Field;
}

// The field grid's type letters and what each letter lets the user set.
namespace ReportFieldTypes {

// A, M, N, B, F, E, D, T or G from the field's data type (strings with Tag 2 or 3 are memos).
QString typeLetter(const Engine::Field &field);
// "AlphaNumeric", "Memo" ...; "Alpha" for a letter outside the table.
QString typeName(const QString &letter);

// The settings cells that can be edited on a row of that letter.
struct Editable
{
    bool sortOrder;
    bool display;
    bool total;
    bool group;
    bool pageBreak;
};
Editable editableColumns(const QString &letter);

// The two-letter code of the n-th row appended (n from 1): 1 "AB", 25 "AZ", 26 "BA".
QString rowCode(int n);

} // namespace ReportFieldTypes
