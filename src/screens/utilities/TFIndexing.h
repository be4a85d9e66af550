#pragma once

#include <QDialog>

class QButtonGroup;
class QListWidget;
namespace Engine {
class DataSet;
class Table;
}

// The sort-index editor ("Define Indexes"): the nine sort indexes "idxSort1" to "idxSort9" of a
// list's table, each a list of fields. The program's own cursors on the table are closed while
// the editor is open and opened again when it closes.
class TFIndexing : public QDialog
{
    Q_OBJECT
public:
    explicit TFIndexing(QWidget *parent = nullptr);
    ~TFIndexing() override;

    // The table by number: 1 the companies, 2 the contacts, else the work table of record kind
    // number - 2. False, with the reason reported, when its indexes cannot be changed now.
    bool Execute(int tableNumber);

    // Index button n (1-9): the current index is saved first, then n is loaded.
    void chooseIndex(int n);
    int currentIndex() const { return m_current; }
    // The fields by display label between the two lists.
    void addField(const QString &label);
    void removeField(const QString &label);
    // The current index as its fields stand (dropped when none is left).
    void saveIndex();

    QListWidget *available() const { return m_available; }
    QListWidget *selected() const { return m_selected; }

    void done(int result) override;

private:
    void loadIndex(int n);
    QString fieldOfLabel(const QString &label) const;

    Engine::Table *m_table = nullptr;
    QList<Engine::DataSet *> m_closed;
    QListWidget *m_available;
    QListWidget *m_selected;
    QButtonGroup *m_buttons;
    QString m_loaded;
    int m_current = 0;
    bool m_reopened = true;
};
