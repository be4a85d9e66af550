#pragma once

#include "email/EmailBoxes.h"

#include <QColor>
#include <QSet>
#include <QString>

#include <memory>

namespace Engine {
class DataSet;
class Field;
class Table;
}

// The record e-mail window's messages and the small rules its entries follow.
namespace RecordEmail {

extern const QString DuplicateEmailMessage;
extern const QString BlankMergeMessage;

// "Confirm!" (historical entries) or the plain delete question, with the open entries it removes.
QString deleteQuestion(int historical, int open);
// "(C50) ..." for a history entry another user edits, named "address, alias".
QString lockMessage(const QString &entryName);

bool flagOf(const Engine::DataSet &entries, const char *field);
// Neither cancelled, overridden nor sent.
bool isOpenEntry(const Engine::DataSet &entries);
// The same for the current row, its flags looked up once for a pass over the rows.
class EntryFlags
{
public:
    explicit EntryFlags(const Engine::DataSet &entries);
    bool open() const;

private:
    const Engine::Field *m_flags[3];
};
// Cancelled red, sent green, others the normal text colour.
QColor entryColour(bool cancelled, bool sent);
// Copies every column both rows have, apart from those named.
void copyRow(const Engine::DataSet &from, Engine::DataSet &to, const QSet<QString> &except = {});
// The current row as the cursors key their record locks; empty without a row.
QString lockKeyOf(const Engine::DataSet &dataSet);

// A cursor of its own over the stored table of `like`, with the filter, opened.
std::unique_ptr<Engine::Table> cursorOver(const Engine::DataSet &like, const QString &filter);

using EmailBoxes::confirm;
using EmailBoxes::showBox;

} // namespace RecordEmail
