/*
 * Moves option values between the controls of a page and the options file, driven by a table of
 * Field rows. layOut makes the controls and names them after the rows; fill and store later find
 * them again by those names. Values travel as QVariant: currentValue reads one for fillField to
 * show, and shownValue reads one back for write to convert to the key's defined type. An invalid
 * QVariant means "leave the key alone". Fields marked InForce also live in a shared in-memory map,
 * which is read before the file and updated with it.
 */
#include "OptionPageFields.h"

#include "engine/Errors.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace Admin::OptionPage {

namespace {

QString keyOf(const Field &field)
{
    return QLatin1String(field.key);
}

// Never returns null: a missing control throws in controlNamed, and one of the wrong class throws
// here. Callers can use the result at once.
template<typename T>
T *control(QWidget *panel, const Field &field)
{
    T *found = qobject_cast<T *>(controlNamed(panel, QLatin1String(field.control)));
    if (!found)
        throw Engine::NotFound(QStringLiteral("The option page's control %1 is of another kind").arg(QLatin1String(field.control)));
    return found;
}

// For messages: a caption "&Days kept " reads "Days kept".
QString plainCaption(const Field &field)
{
    return QString::fromUtf8(field.caption).remove(QLatin1Char('&')).trimmed();
}

// The value a row's control shows, in the key's type; invalid when it must not be written.
QVariant shownValue(QWidget *panel, const Field &field)
{
    const OptionValues::Definition *definition = OptionValues::find(keyOf(field));
    switch (field.kind) {
    case Kind::Check:
        return control<QCheckBox>(panel, field)->isChecked();
    case Kind::Text:
        return control<QLineEdit>(panel, field)->text().trimmed();
    case Kind::Spin:
        return qint64(control<QSpinBox>(panel, field)->value());
    // The key's type decides what is accepted. "2.5" passes for a Float key, with a point whatever
    // the user's locale, but throws for an Integer key. An empty field throws as well.
    case Kind::Number: {
        const QString text = control<QLineEdit>(panel, field)->text().trimmed();
        bool ok = false;
        QVariant value;
        if (definition && definition->type == OptionValues::Type::Float)
            value = QLocale::c().toDouble(text, &ok);
        else
            value = text.toLongLong(&ok);
        if (!ok)
            throw Engine::ValidationError(
                QStringLiteral("'%1' is not a valid number for %2").arg(text, plainCaption(field)));
        return value;
    }
    // With nothing selected, or an item code such as "AB", ok stays false and the result is
    // invalid.
    case Kind::Lookup: {
        auto *combo = control<QComboBox>(panel, field);
        bool ok = false;
        const qint64 code = combo->currentIndex() >= 0 ? combo->currentData().toLongLong(&ok) : 0;
        return ok ? QVariant(code) : QVariant(); // no whole number: the key keeps its value
    }
    // Unlike Lookup, no selection gives an empty string, which is still a valid value, so the key
    // is written as empty.
    case Kind::CodeText: {
        auto *combo = control<QComboBox>(panel, field);
        return combo->currentIndex() >= 0 && !combo->currentText().isEmpty() ? combo->currentData().toString()
                                                                             : QString();
    }
    // Takes the text and not the item, so an entry typed into an editable box counts.
    case Kind::Choice:
        return control<QComboBox>(panel, field)->currentText().trimmed();
    case Kind::CodeList: {
        auto *combo = control<Toolkit::DBLookupCombo>(panel, field);
        // The visible text decides: an emptied box means no code, whatever value() holds. A Text
        // key is then written as empty, while a number key gets an invalid value and is left
        // alone.
        const QString code = combo->currentText().isEmpty() ? QString() : combo->value();
        if (definition && definition->type == OptionValues::Type::Text)
            return code;
        bool ok = false;
        const qint64 number = code.toLongLong(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    }
    return {};
}

// The key's definition, not the kind of control, decides how the value is stored: code 7 from a
// Lookup goes to a Text key as "7". A key without a definition throws, because its type and
// section are unknown.
void write(const Field &field, const QVariant &value, MemIniFile &options)
{
    const OptionValues::Definition *definition = OptionValues::find(keyOf(field));
    if (!definition)
        throw std::invalid_argument("unknown option key " + std::string(field.key));
    switch (definition->type) {
    case OptionValues::Type::Boolean:
        OptionValues::setBoolean(options, keyOf(field), value.toBool());
        break;
    case OptionValues::Type::Integer:
        OptionValues::setInteger(options, keyOf(field), value.toLongLong());
        break;
    case OptionValues::Type::Float:
        options.writeFloat(QLatin1String(definition->section), keyOf(field), value.toDouble());
        break;
    case OptionValues::Type::Text:
        OptionValues::setText(options, keyOf(field), value.toString());
        break;
    }
    // The upper-case key must match the one currentValue looks up, or the page would go on showing
    // the old value.
    if (field.memory == Memory::InForce)
        AdministrationServices::optionsInForce().values.insert(keyOf(field).toUpper(), value);
}

} // namespace

// Searches the panel's children at any depth, so control names must be unique within a page.
QWidget *controlNamed(QWidget *panel, const QString &name)
{
    QWidget *found = panel->findChild<QWidget *>(name);
    if (!found)
        throw Engine::NotFound(QStringLiteral("The option page has no control %1").arg(name));
    return found;
}

// To be called once for a box, as a second call would connect it twice. Only ticking is passed on;
// a box being unticked starts no further call. Ticks set from code, as in fillField, count too.
void joinExclusiveGroup(QCheckBox *box, int tag)
{
    box->setProperty("tag", tag);
    QObject::connect(box, &QCheckBox::toggled, box, [box](bool on) {
        if (on)
            Toolkit::checkBoxGroupClick(box);
    });
}

// Returns the dialog's own result. The variant is there only because DisplayDialog takes one.
int ask(int kind, const QString &caption, const QString &first, const QString &second)
{
    QVariant unused;
    return TovrinCommon::DisplayDialog(kind, caption, first, second, QString(), false, unused);
}

// The class made here must fit the one that shownValue and fillField ask for with the same kind,
// otherwise control throws.
QWidget *makeControl(const Field &field, QWidget *parent)
{
    QWidget *widget = nullptr;
    switch (field.kind) {
    case Kind::Check:
        // The caption as written: "&" is no mnemonic here.
        widget = new QCheckBox(QString::fromUtf8(field.caption).replace(QLatin1Char('&'), QLatin1String("&&")), parent);
        break;
    case Kind::Text:
    case Kind::Number:
        widget = new QLineEdit(parent);
        break;
    case Kind::Spin: {
        auto *spin = new QSpinBox(parent);
        // QSpinBox clamps to its range. With 1 to 10, a stored 25 is shown as 10, and 10 is what a
        // later store writes.
        spin->setRange(field.minimum, field.maximum);
        widget = spin;
        break;
    }
    case Kind::Lookup:
    case Kind::CodeText:
    case Kind::Choice:
        widget = new QComboBox(parent);
        break;
    case Kind::CodeList:
        widget = new Toolkit::DBLookupCombo(parent);
        break;
    }
    widget->setObjectName(QLatin1String(field.control));
    return widget;
}

// The form must already sit on a parent widget, which becomes the parent of the controls. A Spin
// row that does not follow a Check gets an ordinary row with its caption.
void layOut(QFormLayout *form, const Fields &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const Field &field = fields[i];
        QWidget *widget = makeControl(field, form->parentWidget());
        if (field.kind != Kind::Check) {
            form->addRow(QString::fromUtf8(field.caption), widget);
            continue;
        }
        // "First" [3] "letters of surname": a box and the count it governs read as one line.
        if (i + 1 < fields.size() && fields[i + 1].kind == Kind::Spin) {
            // Advances the index so that the loop does not lay out the count again: Check, Spin,
            // Text make two rows.
            const Field &count = fields[++i];
            auto *line = new QHBoxLayout;
            line->addWidget(makeControl(count, form->parentWidget()));
            line->addWidget(new QLabel(QString::fromUtf8(count.caption), form->parentWidget()));
            line->addStretch();
            form->addRow(widget, line);
            continue;
        }
        form->addRow(widget);
    }
}

// Call it before the page is filled, as it drops the selection.
void setItems(QComboBox *combo, const Items &items)
{
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const auto &[text, code] : items)
        combo->addItem(text, code);
    // Qt selects the first item added to an empty combo, so the selection is cleared to keep that
    // item from passing for a stored choice.
    combo->setCurrentIndex(-1);
}

// An InForce field takes the in-memory value when there is one, even if the file differs;
// otherwise the file decides.
QVariant currentValue(const Field &field, const MemIniFile &options)
{
    const QString key = keyOf(field);
    if (field.memory == Memory::InForce) {
        const auto &values = AdministrationServices::optionsInForce().values;
        if (auto it = values.constFind(key.toUpper()); it != values.constEnd())
            return *it;
    }
    return OptionValues::value(options, key);
}

void fillField(QWidget *panel, const Field &field, const MemIniFile &options)
{
    const QVariant value = currentValue(field, options);
    switch (field.kind) {
    case Kind::Check:
        control<QCheckBox>(panel, field)->setChecked(value.toBool());
        break;
    case Kind::Text:
        control<QLineEdit>(panel, field)->setText(value.toString());
        break;
    case Kind::Number: {
        // Twelve significant digits hide binary rounding: 0.1 + 0.2 is shown as 0.3.
        const bool real = value.typeId() == QMetaType::Double;
        control<QLineEdit>(panel, field)->setText(real ? QLocale::c().toString(value.toDouble(), 'g', 12)
                                                       : value.toString());
        break;
    }
    case Kind::Spin:
        control<QSpinBox>(panel, field)->setValue(value.toInt());
        break;
    case Kind::Lookup:
    case Kind::CodeText: {
        auto *combo = control<QComboBox>(panel, field);
        // Codes are compared as text, so the number 7 matches an item holding "7". The first match
        // wins, and without one the box shows no selection.
        int index = -1;
        for (int i = 0; i < combo->count() && index < 0; ++i)
            if (combo->itemData(i).toString() == value.toString())
                index = i;
        combo->setCurrentIndex(index);
        break;
    }
    case Kind::CodeList: {
        // Code 0 is no entry: the box stays empty.
        const bool none = value.typeId() != QMetaType::QString && value.toLongLong() == 0;
        control<Toolkit::DBLookupCombo>(panel, field)->setValue(none ? QString() : value.toString());
        break;
    }
    case Kind::Choice: {
        auto *combo = control<QComboBox>(panel, field);
        // The match is exact, including case. A value outside the list can be shown only by an
        // editable box; a fixed list is left without a selection.
        const int index = combo->findText(value.toString());
        if (index >= 0 || !combo->isEditable())
            combo->setCurrentIndex(index);
        else
            combo->setEditText(value.toString());
        break;
    }
    }
}

void fill(QWidget *panel, const Fields &fields, const MemIniFile &options)
{
    for (const Field &field : fields)
        fillField(panel, field, options);
}

// Writes a single field straight away; an unreadable number throws before the options are touched.
void storeField(QWidget *panel, const Field &field, MemIniFile &options)
{
    const QVariant value = shownValue(panel, field);
    if (value.isValid())
        write(field, value, options);
}

void store(QWidget *panel, const Fields &fields, MemIniFile &options)
{
    // The pairs point into the caller's list, which must stay unchanged until the second loop is
    // done. If the third field holds a bad number, the first two are not written either.
    QList<QPair<const Field *, QVariant>> values;
    for (const Field &field : fields)
        values.append({&field, shownValue(panel, field)}); // every number read before anything is written
    for (const auto &[field, value] : values)
        if (value.isValid())
            write(*field, value, options);
}

} // namespace Admin::OptionPage
