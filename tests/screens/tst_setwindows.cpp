// The address and phone windows offscreen, on memory tables shaped like the common tables: the
// suburb drop-down fills the rest of the address, the street line takes the focus, and the
// windows keep their captions, columns and tab order.

#include "engine/MemTable.h"
#include "screens/contacts/AddressBox.h"
#include "screens/contacts/PhoneBox.h"
#include "screens/contacts/SetEditDialogs.h"
#include "toolkit/DBLookupCombo.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace Engine;

namespace {

// Runs the address and phone windows on five memory tables that the test object owns for its whole
// life. Before each test the tables get their fields and a new address window is built on them;
// after it the window goes first and the fields are removed. The suburb tests put the address row
// in edit, choose through the combo by text or by list row, and read the fields back. The last
// test opens the window modally through the dialogs object, so its button clicks are queued
// beforehand.
void addTextFields(MemTable &table, const QStringList &names)
{
    for (const QString &name : names)
        table.addField(name, FieldType::String, 50);
}

} // namespace

class TestSetWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void choosingASuburbFillsTheRest_data();
    void choosingASuburbFillsTheRest();
    void aChosenRowGivesItsOwnState();
    void streetLineHasTheFocus();
    void windowsKeepTheirLayout();
    void dialogsReturnTheModalResult();

private:
    // The window works on these tables by reference, so they have to outlive it. Members are
    // destroyed in reverse order, which takes m_window before them.
    MemTable m_address, m_phone, m_suburbs, m_states, m_countries;
    std::unique_ptr<TFAddress> m_window;
};

void TestSetWindows::init()
{
    addTextFields(m_address, {"Street1", "Street2", "Suburb", "State", "PostCode", "Country", "Notes"});
    addTextFields(m_phone, {"CountryCode", "AreaCode", "Number", "Notes"});
    addTextFields(m_suburbs, {"Name", "PostCode", "@State", "@Country"});
    addTextFields(m_states, {"Name", "@Country"});
    addTextFields(m_countries, {"Name", "PhonePrefix"});
    for (MemTable *table : {&m_address, &m_phone, &m_suburbs, &m_states, &m_countries})
        table->open();
    // Name, PostCode, @State and @Country, in the order the fields were added, since the values go
    // in by position. Richmond stands at rows 0, 2 and 3 with different states and postcodes.
    const QList<QStringList> suburbs = {{"Richmond", "3121", "Victoria", "Australia"},
                                        {"Manly", "2095", "New South Wales", "Australia"},
                                        {"Richmond", "5034", "South Australia", "Australia"},
                                        {"Richmond", "7025", "Tasmania", "Australia"}};
    for (const QStringList &row : suburbs) {
        m_suburbs.append();
        for (int i = 0; i < row.size(); ++i)
            m_suburbs.field(i)->setAsString(row[i]);
        m_suburbs.post();
    }
    m_address.append();
    // A state that a failed lookup must leave alone; the case of a suburb not in the list checks
    // it.
    m_address.fieldByName(QStringLiteral("State"))->setAsString(QStringLiteral("Tasmania"));
    m_address.post();
    m_window = std::make_unique<TFAddress>(m_address, m_suburbs, m_states, m_countries);
}

void TestSetWindows::cleanup()
{
    m_window.reset();
    for (MemTable *table : {&m_address, &m_phone, &m_suburbs, &m_states, &m_countries}) {
        table->close();
        // The tables are reused, so the fields go too; otherwise the next init would add the same
        // names again.
        while (table->fieldCount() > 0)
            table->removeField(table->field(0)->fieldName());
    }
}

void TestSetWindows::choosingASuburbFillsTheRest_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected"); // Suburb, State, PostCode, Country
    // The match ignores case, and the list's spelling replaces what was typed.
    QTest::newRow("suburb in the list") << "manly" << QStringList{"Manly", "New South Wales", "2095", "Australia"};
    QTest::newRow("suburb not in the list") << "Nowhere" << QStringList{"", "Tasmania", "", ""};
}

void TestSetWindows::choosingASuburbFillsTheRest()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    m_window->show();
    m_address.edit();
    m_window->findChild<Toolkit::DBLookupCombo *>(QStringLiteral("DBSuburb"))->commitText(typed);
    QStringList row;
    for (const char *field : {"Suburb", "State", "PostCode", "Country"})
        row << m_address.fieldByName(QLatin1String(field))->asString();
    QCOMPARE(row, expected);
}

// Suburbs of one name differ by state and postcode: the row picked in the list gives them.
void TestSetWindows::aChosenRowGivesItsOwnState()
{
    m_window->show();
    m_address.edit();
    auto *suburb = m_window->findChild<Toolkit::DBLookupCombo *>(QStringLiteral("DBSuburb"));
    // chooseRow counts rows of the drop-down list, so the list is filled first.
    suburb->ensureList();
    const auto stored = [this] {
        QStringList row;
        for (const char *field : {"Suburb", "State", "PostCode"})
            row << m_address.fieldByName(QLatin1String(field))->asString();
        return row;
    };
    suburb->chooseRow(2);
    QCOMPARE(stored(), (QStringList{"Richmond", "South Australia", "5034"}));
    suburb->chooseRow(3);
    QCOMPARE(stored(), (QStringList{"Richmond", "Tasmania", "7025"}));
    // The name is Richmond once more, so the new state and postcode can come from the row alone
    // and not from the name.
    suburb->chooseRow(0);
    QCOMPARE(stored(), (QStringList{"Richmond", "Victoria", "3121"}));
}

void TestSetWindows::streetLineHasTheFocus()
{
    m_window->show();
    // focusWidget of the window names the child that would have the focus, so this works offscreen
    // even when the window is not the active one.
    QVERIFY(m_window->focusWidget());
    QCOMPARE(m_window->focusWidget()->objectName(), QStringLiteral("DBEditStreet2"));
}

void TestSetWindows::windowsKeepTheirLayout()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Address"));
    QCOMPARE(m_window->size(), QSize(474, 156));
    QCOMPARE(m_window->property("helpContext").toInt(), 4200);
    QCOMPARE(TFAddress::suburbColumns().first(), QStringLiteral("Name\t20\tName"));
    QCOMPARE(m_window->findChild<Toolkit::DBLookupCombo *>(QStringLiteral("DBSuburb"))->displayFields(),
             QStringList({"Name", "@State", "PostCode", "@Country"}));
    QStringList order;
    QWidget *widget = m_window->findChild<QWidget *>(QStringLiteral("DBEditStreet2"));
    // The focus chain is a ring, so the walk needs a bound: it ends at nine different names, or
    // after 40 steps if some are lacking.
    for (int steps = 0; steps < 40 && order.size() < 9; ++steps, widget = widget->nextInFocusChain()) {
        const QString name = widget->objectName();
        // Inner parts of the combos and the rich edit have no name of ours.
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && !order.contains(name))
            order << name;
    }
    QCOMPARE(order, QStringList({"DBEditStreet2", "DBSuburb", "DBState", "DBEditPostCode", "DBCountry",
                                 "DBEditStreet1", "DBRichEditNotes", "ButtonOK", "ButtonCancel"}));

    TFPhone phone(m_phone, m_countries);
    QCOMPARE(phone.windowTitle(), QStringLiteral("Phone"));
    QCOMPARE(phone.size(), QSize(291, 112));
    QCOMPARE(TFPhone::countryCodeColumns(), QStringList({"PhonePrefix\t15\tPrefix", "Name\t20\tName"}));
    phone.show();
    QCOMPARE(phone.focusWidget()->objectName(), QStringLiteral("DBCountryCode"));
}

void TestSetWindows::dialogsReturnTheModalResult()
{
    // The dialogs object has its own address window on the same tables, so the one from init goes
    // first; the reset in cleanup then finds nothing to do.
    m_window.reset();
    SetEditDialogs dialogs({m_address, m_phone, m_suburbs, m_states, m_countries});
    QCOMPARE(&CommonData::SetEditWindows::instance(), static_cast<CommonData::SetEditWindows *>(&dialogs));
    for (const char *button : {"ButtonOK", "ButtonCancel"}) {
        // showAddress does not return until the window closes, so the click is queued and runs
        // inside its event loop.
        QTimer::singleShot(0, [&dialogs, button] {
            dialogs.addressWindow().findChild<QWidget *>(QLatin1String(button))->metaObject()->invokeMethod(
                dialogs.addressWindow().findChild<QObject *>(QLatin1String(button)), "click");
        });
        // OK gives 1 and Cancel 2, unlike QDialog, whose rejected result is 0.
        QCOMPARE(dialogs.showAddress(10, 20), qstrcmp(button, "ButtonOK") == 0 ? 1 : 2);
    }
    QCOMPARE(dialogs.addressWindow().pos(), QPoint(10, 20));
}

QTEST_MAIN(TestSetWindows)
#include "tst_setwindows.moc"
