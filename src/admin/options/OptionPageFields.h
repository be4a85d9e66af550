#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class MemIniFile;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QWidget;

// An option page as data: each row names its control, caption, option key and kind. One routine
// lays the rows out, one fills them and one stores them; only the rules between controls are
// code of the pages.
namespace Admin::OptionPage {

enum class Kind {
    Check,   // QCheckBox, Boolean key
    Text,    // QLineEdit, trimmed text
    Number,  // QLineEdit, Integer or Float key; text that is no number refuses the leave
    Spin,    // QSpinBox within min..max
    Lookup,  // QComboBox of (text, code): a whole-number code, kept when none is chosen
    CodeText, // QComboBox of (text, code): the code as text, empty when nothing is shown
    Choice,  // QComboBox of texts (editable when free text is allowed)
    CodeList, // Toolkit::DBLookupCombo over a list: the chosen code, Integer or Text key as the
              // key's type; an Integer key keeps its value when no code is chosen
};

// Where the value in force lives besides the store.
enum class Memory { None, InForce };

struct Field
{
    const char *control;
    const char *caption;
    const char *key;
    Kind kind;
    Memory memory = Memory::None;
    int minimum = 0;
    int maximum = 0;
};
using Fields = QList<Field>;

// The controls of the rows, labelled, in a form layout; combo items come later.
void layOut(QFormLayout *form, const Fields &fields);
QWidget *makeControl(const Field &field, QWidget *parent);

// The items of a lookup: text and code.
using Items = QList<QPair<QString, QVariant>>;
void setItems(QComboBox *combo, const Items &items);

// A control of the page by name; Engine::NotFound naming it when the page has none.
QWidget *controlNamed(QWidget *panel, const QString &name);
template<typename T>
T *child(QWidget *panel, const char *name)
{
    return static_cast<T *>(controlNamed(panel, QLatin1String(name)));
}

// The box joins the exclusive group of its tag on its parent: ticking it unticks the others.
void joinExclusiveGroup(QCheckBox *box, int tag);

// The program's message box (DisplayDialog kinds: 0 Yes/No, 1 OK/Cancel, 5 OK); its modal result.
int ask(int kind, const QString &caption, const QString &first, const QString &second = QString());

// The value a key holds now: the value in force when the row keeps one, else the store's.
QVariant currentValue(const Field &field, const MemIniFile &options);

// Every row's control takes the key's value.
void fill(QWidget *panel, const Fields &fields, const MemIniFile &options);
// Every row's value goes into the store (and into memory for rows that keep one). A number that
// does not read throws Engine::ValidationError naming the field, before anything is written.
void store(QWidget *panel, const Fields &fields, MemIniFile &options);
// The same as fill/store for one row.
void fillField(QWidget *panel, const Field &field, const MemIniFile &options);
void storeField(QWidget *panel, const Field &field, MemIniFile &options);

} // namespace Admin::OptionPage
