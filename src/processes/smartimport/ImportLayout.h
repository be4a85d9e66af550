#pragma once

#include <QList>
#include <QString>

// The chosen fields of an import layout, as the layout dialog edits them: which catalogue fields
// the file's fields fill, in which order, and the width of each. Orders are always 1..n in list
// order, whatever was removed or moved.
class ImportLayout
{
public:
    struct ChosenField
    {
        QString fld;     // the catalogue name, as written into the field list
        QString fldDesc; // its caption
        int length = 0;  // the width in characters, 0 when not given
        int order = 0;   // 1..n
    };

    // The field list "name|width,name|width": items naming no catalogue field are skipped; a
    // width that is not a whole number counts 0.
    void load(const QString &fieldList);
    QString fieldList() const;

    const QList<ChosenField> &chosen() const { return m_chosen; }
    int count() const { return int(m_chosen.size()); }
    bool isChosen(const QString &fld) const;
    // The catalogue names not chosen, by caption.
    QStringList available() const;

    // Appends a catalogue field not yet chosen; false otherwise.
    bool add(const QString &fld);
    // The field at the list index leaves (the others close up); false for no such index.
    bool remove(int index);
    // Swaps the field with its neighbour above or below; the new index, or the old one when it
    // cannot move.
    int moveUp(int index);
    int moveDown(int index);
    void setLength(int index, int length);

private:
    void renumber();
    QList<ChosenField> m_chosen;
};
