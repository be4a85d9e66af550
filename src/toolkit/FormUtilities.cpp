#include "FormUtilities.h"

#include "DBCheckBox.h"
#include "DBLabel.h"
#include "DBLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QMultiHash>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <stdexcept>

namespace Custom {

void CheckListFromFlags(const QString &flags, QListWidget &list)
{
    for (int i = 0; i < list.count(); ++i)
        list.item(i)->setCheckState(i < flags.size() && flags.at(i) == QLatin1Char('Y') ? Qt::Checked : Qt::Unchecked);
}

void CheckListToFlags(const QListWidget &list, QString &flags)
{
    flags.clear();
    for (int i = 0; i < list.count(); ++i)
        flags += list.item(i)->checkState() == Qt::Checked ? QLatin1Char('Y') : QLatin1Char('N');
}

namespace {

// The classes a copy can be made of, most derived first.
struct Factory
{
    const char *className;
    std::function<QWidget *()> make;
};
const Factory Factories[] = {
    {"Toolkit::DBCheckBox", [] { return new Toolkit::DBCheckBox; }},
    {"Toolkit::DBLabel", [] { return new Toolkit::DBLabel; }},
    {"Toolkit::DBLineEdit", [] { return new Toolkit::DBLineEdit; }},
    {"QCheckBox", [] { return new QCheckBox; }},
    {"QComboBox", [] { return new QComboBox; }},
    {"QPushButton", [] { return new QPushButton; }},
    {"QLineEdit", [] { return new QLineEdit; }},
    {"QLabel", [] { return new QLabel; }},
    {"QFrame", [] { return new QFrame; }},
    {"QWidget", [] { return new QWidget; }},
};

QWidget *makeLike(const QWidget &control)
{
    const QLatin1String className(control.metaObject()->className());
    for (const Factory &factory : Factories)
        if (className == QLatin1String(factory.className))
            return factory.make();
    throw std::invalid_argument(std::string("Class ") + control.metaObject()->className() + " cannot be copied");
}

// The copies an owner holds until their caller gives them a parent, by the name each was made with.
class CloneOwnership : public QObject
{
public:
    explicit CloneOwnership(QObject *owner)
        : QObject(owner)
    {
        setObjectName(QStringLiteral("CloneOwnership"));
    }
    ~CloneOwnership() override
    {
        for (const QPointer<QWidget> &clone : std::as_const(m_clones))
            if (clone && !clone->parent())
                delete clone.data();
    }
    // A copy made under the name still has it.
    bool holds(const QString &name) const
    {
        const auto [first, last] = m_clones.equal_range(name);
        for (auto it = first; it != last; ++it)
            if (*it && (*it)->objectName() == name)
                return true;
        return false;
    }
    void add(QWidget *clone) { m_clones.insert(clone->objectName(), clone); }

    static CloneOwnership &of(QObject &owner)
    {
        auto *ownership = owner.findChild<CloneOwnership *>(QStringLiteral("CloneOwnership"), Qt::FindDirectChildrenOnly);
        return ownership ? *ownership : *new CloneOwnership(&owner);
    }

private:
    QMultiHash<QString, QPointer<QWidget>> m_clones;
};

void copyProperties(const QObject &from, QObject &to)
{
    const QMetaObject *meta = from.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // The name is the copy's own; shown or not is the caller's (a parentless widget shown
        // would be a window of its own).
        if (!property.isStored() || !property.isWritable() || qstrcmp(property.name(), "objectName") == 0
            || qstrcmp(property.name(), "visible") == 0)
            continue;
        // Only what differs from a new control is copied, as streaming writes only those; a
        // null picture written after the text would clear a label's text.
        const QVariant value = property.read(&from);
        if (value == property.read(&to))
            continue;
        if (value.metaType() == QMetaType::fromType<QPixmap>() && value.value<QPixmap>().isNull())
            continue;
        property.write(&to, value);
    }
    const QList<QByteArray> dynamic = from.dynamicPropertyNames();
    for (const QByteArray &name : dynamic)
        to.setProperty(name.constData(), from.property(name.constData()));
}

} // namespace

QWidget *CloneControl(QWidget *control, QObject *owner)
{
    if (!control)
        return nullptr;
    const QString name = QStringLiteral("clone_") + control->objectName();
    CloneOwnership *ownership = owner ? &CloneOwnership::of(*owner) : nullptr;
    if (ownership && ownership->holds(name))
        throw std::invalid_argument(QStringLiteral("A component named %1 already exists").arg(name).toStdString());
    QWidget *copy = makeLike(*control);
    copyProperties(*control, *copy);
    copy->setObjectName(name);
    if (ownership)
        ownership->add(copy);
    return copy;
}

} // namespace Custom
