/*
 * Checks the helpers that move data between memo or company fields and the rest of the program.
 * MemIniFile content travels into a memo and back, rich text gets a plain copy in a companion
 * field, and company fields are copied into the shared ShareState. init() builds a fresh in-memory
 * table with one posted record for each test, so a test starts in browse state and on that record.
 */
#include "shared/MemIniFile.h"
#include "shared/MemoFields.h"
#include "shared/ShareState.h"

#include "engine/Errors.h"
#include "engine/MemTable.h"

#include <QTest>

using namespace TovrinCommonShare;

class TestMemoFields : public QObject
{
    Q_OBJECT
    std::unique_ptr<Engine::MemTable> m_table;

private slots:
    void init()
    {
        m_table = std::make_unique<Engine::MemTable>();
        m_table->addField(QStringLiteral("Code"), Engine::FieldType::String, 6);
        m_table->addField(QStringLiteral("CompanyName"), Engine::FieldType::String, 50);
        m_table->addField(QStringLiteral("CompanyACN"), Engine::FieldType::String, 15);
        m_table->addField(QStringLiteral("CompanyCode"), Engine::FieldType::Integer);
        m_table->addField(QStringLiteral("Notes"), Engine::FieldType::Memo);
        m_table->addField(QStringLiteral("NotesPlain"), Engine::FieldType::Memo);
        m_table->open();
        m_table->append();
        // Code and CompanyCode hold different kinds of value on purpose, so that currentCompany()
        // can tell which one ends up in which variable.
        m_table->fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("ACME01"));
        m_table->fieldByName(QStringLiteral("CompanyName"))->setAsString(QStringLiteral("Acme Pty Ltd"));
        m_table->fieldByName(QStringLiteral("CompanyACN"))->setAsString(QStringLiteral("12 345 678 901"));
        m_table->fieldByName(QStringLiteral("CompanyCode"))->setAsInteger(17);
        m_table->post();
    }

    void iniRoundTripThroughTheMemo()
    {
        MemIniFile ini;
        ini.writeString("Options", "Version", "5.6.0.1");
        ini.writeString("OptionsCustom", "emailMode", "2");
        ini.writeString("Forms", "2", "Employees");
        Engine::Field *memo = m_table->fieldByName(QStringLiteral("Notes"));
        IniToMemoField(ini, *memo);
        // The table was in browse state before the call, so the helper itself has to open the
        // record for editing and post it; callers do neither.
        QCOMPARE(m_table->state(), Engine::DataSetState::Browse); // posted
        MemIniFile back;
        MemoFieldToIni(back, *memo);
        QCOMPARE(back.sections(), ini.sections());
        for (const QString &section : ini.sections())
            QCOMPARE(back.readSectionValues(section), ini.readSectionValues(section));
    }

    void memoReplacesTheWholeContent()
    {
        MemIniFile ini(QStringList{"[Old]", "gone=1"});
        // Notes was never filled in init(). Loading replaces what the store held and does not
        // merge, so even an empty memo removes [Old].
        MemoFieldToIni(ini, *m_table->fieldByName(QStringLiteral("Notes"))); // an empty memo
        QVERIFY(ini.sections().isEmpty());
    }

    void plainCompanion()
    {
        // Here the caller opens and posts the record, unlike with IniToMemoField. The plain text
        // goes to the field named like the source with "Plain" added: Notes to NotesPlain.
        m_table->edit();
        m_table->fieldByName(QStringLiteral("Notes"))->setAsString(QStringLiteral("{\\rtf1\\ansi {\\b Fire} drill\\par done}"));
        ShareStoreRTFStripped(*m_table->fieldByName(QStringLiteral("Notes")));
        m_table->post();
        QCOMPARE(m_table->fieldByName(QStringLiteral("NotesPlain"))->asString(), QStringLiteral("Fire drill\ndone"));
        // The table has no CompanyNamePlain field, and the call must end in an EngineError instead
        // of passing silently.
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError,
                                 ShareStoreRTFStripped(*m_table->fieldByName(QStringLiteral("CompanyName"))));
    }

    void currentCompany()
    {
        ShareAssignCurrentCompanyVariables(*m_table);
        const ShareState &state = ShareState::instance();
        QCOMPARE(state.RegisteredCompanyName, QStringLiteral("Acme Pty Ltd"));
        // The Id is the text from Code ("ACME01"), whereas RegisteredCompanyCode is the number
        // from CompanyCode (17).
        QCOMPARE(state.RegisteredCompanyId, QStringLiteral("ACME01"));
        QCOMPARE(state.RegisteredCompanyACN, QStringLiteral("12 345 678 901"));
        QCOMPARE(state.RegisteredCompanyCode, qint64(17));
        // ShareState is one instance for the whole process, so the company is cleared again for
        // whatever runs next.
        ShareState::instance().reset();
    }
};

QTEST_GUILESS_MAIN(TestMemoFields)
#include "tst_memofields.moc"
