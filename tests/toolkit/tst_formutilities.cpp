// The form utilities: check-list boxes as Y/N texts, copies of controls, and the field helpers.

#include "toolkit/FormUtilities.h"

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "shared/DataSetUtilities.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <stdexcept>

class TestFormUtilities : public QObject
{
    Q_OBJECT

private slots:
    void checkListsReadAndWriteFlags()
    {
        // All items start ticked, so each N below must come from the call.
        QListWidget list;
        for (int i = 0; i < 5; ++i)
            (new QListWidgetItem(QStringLiteral("Item %1").arg(i), &list))->setCheckState(Qt::Checked);
        // The text is shorter than the list; the two items it does not reach are unticked.
        Custom::CheckListFromFlags(QStringLiteral("YNY"), list);
        QString flags;
        Custom::CheckListToFlags(list, flags);
        QCOMPARE(flags, QStringLiteral("YNYNN"));
        // Only a capital Y ticks an item. The small n and the x both read back as N.
        Custom::CheckListFromFlags(QStringLiteral("nYx"), list);
        Custom::CheckListToFlags(list, flags);
        QCOMPARE(flags, QStringLiteral("NYNNN"));
        QListWidget empty;
        // The text still holds the flags of the other list, so an empty list has to clear it.
        Custom::CheckListToFlags(empty, flags);
        QCOMPARE(flags, QString());
    }

    void aCopyCarriesTheStoredPropertiesOnly()
    {
        QWidget owner;
        QWidget panel;
        auto *box = new QCheckBox(QStringLiteral("Yes"), &panel);
        box->setObjectName(QStringLiteral("cbYes"));
        box->setChecked(true);
        box->setToolTip(QStringLiteral("Tick when done"));
        box->setProperty("tag", 7);
        box->setGeometry(10, 20, 50, 18);
        // A child inside the box, there to show that children are not copied.
        new QLabel(QStringLiteral("inside"), box);
        QWidget *copy = Custom::CloneControl(box, &owner);
        QVERIFY(copy);
        QCOMPARE(copy->metaObject()->className(), "QCheckBox");
        QCOMPARE(copy->objectName(), QStringLiteral("clone_cbYes"));
        // The owner passed in does not become the parent, so the copy is without one until the
        // caller sets it.
        QCOMPARE(copy->parent(), nullptr);
        auto *copiedBox = qobject_cast<QCheckBox *>(copy);
        QCOMPARE(copiedBox->text(), QStringLiteral("Yes"));
        QVERIFY(copiedBox->isChecked());
        QCOMPARE(copy->toolTip(), QStringLiteral("Tick when done"));
        QCOMPARE(copy->property("tag").toInt(), 7);
        QCOMPARE(copy->geometry(), QRect(10, 20, 50, 18));
        QVERIFY(copy->findChildren<QLabel *>().isEmpty());
        QVERIFY(!copy->isVisible());
        QCOMPARE(box->objectName(), QStringLiteral("cbYes"));

        // A second copy while the first keeps its name is refused; renamed, the next one is made.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Custom::CloneControl(box, &owner));
        // The copy's name is made from the original's, so clone_cbYes has to be free before
        // another copy can be made.
        copy->setObjectName(QStringLiteral("cbYes0"));
        QWidget *second = Custom::CloneControl(box, &owner);
        QVERIFY(second);
        // Given a parent, the first copy is now deleted with the panel.
        copy->setParent(&panel);
        // Nothing to copy gives null, not an exception.
        QCOMPARE(Custom::CloneControl(nullptr, &owner), nullptr);

        // A label keeps its text (its empty picture is not copied over it).
        QLabel label(QStringLiteral("Answered By"));
        label.setObjectName(QStringLiteral("lblCheckedBy"));
        auto *labelCopy = qobject_cast<QLabel *>(Custom::CloneControl(&label, &owner));
        QVERIFY(labelCopy);
        QCOMPARE(labelCopy->text(), QStringLiteral("Answered By"));
    }

    void fieldHelpers()
    {
        Engine::MemTable table;
        table.addField(QStringLiteral("Done"), Engine::FieldType::Boolean);
        table.addField(QStringLiteral("Count"), Engine::FieldType::Integer);
        // Fields are added before the table is opened, and the new one must not demand a value.
        Engine::Field *added = Custom::AddDataField(table, Engine::FieldType::String, QStringLiteral("Name"), -1,
                                                    Engine::FieldKind::Data);
        QVERIFY(!added->isRequired());
        // The name Done is taken, so the existing field comes back with its Boolean type and the
        // Integer asked for is ignored.
        QCOMPARE(Custom::AddDataField(table, Engine::FieldType::Integer, QStringLiteral("Done"), 4,
                                      Engine::FieldKind::Data)->dataType(),
                 Engine::FieldType::Boolean);
        table.open();
        table.append();
        // In a new record an unset Boolean reads as false, while an unset Integer stays null.
        QCOMPARE(Custom::FieldValueOrFalse(*table.fieldByName(QStringLiteral("Done"))), QVariant(false));
        QVERIFY(Custom::FieldValueOrFalse(*table.fieldByName(QStringLiteral("Count"))).isNull());
        Custom::PostIfEditing(table);
        // Posting ends the append: the table is back to browsing and holds the one record.
        QCOMPARE(table.state(), Engine::DataSetState::Browse);
        QCOMPARE(table.recordCount(), 1);
        // An open data set keeps its fields.
        Custom::RebuildFields(table);
        // Done, Count and Name; the second request for Done added nothing.
        QCOMPARE(table.fieldCount(), 3);

        // The answer comes back through the string. The first call writes the word out, the second
        // just its letter.
        QString text;
        Custom::PayrollFieldCall(true, false, text);
        QCOMPARE(text, QStringLiteral("True"));
        Custom::PayrollFieldCall(false, true, text);
        QCOMPARE(text, QStringLiteral("F"));
    }
};

QTEST_MAIN(TestFormUtilities)
#include "tst_formutilities.moc"
