#pragma once

// What the e-mail screens' tests start from.

#include "HrFixture.h"

#include "email/DeliveredTemplates.h"
#include "email/alerts/TFEmailDefault.h"
#include "platform/AppState.h"
#include "platform/Clock.h"

#include <QTest>

namespace EmailTestData {

// The e-mail tables and the delivered templates, Smith and Brown with addresses, the fixture's
// user signed in and the clock at 10:30 on 4 March 2024.
inline void prepare(HrFixture &m)
{
    Clock::setFixed(QDateTime(QDate(2024, 3, 4), QTime(10, 30)));
    AppState::instance().userCode = HrFixture::UserCode;
    AppState::instance().reportDesignerActive = false;
    m.createTables(QStringLiteral("DBEmail"));
    m.table(QStringLiteral("rbItem"));
    QVERIFY(m.addEmailAddresses({HrFixture::ContactSmith, HrFixture::ContactBrown}));
    DeliveredTemplates::Load(m.database(QStringLiteral("DBCommon")));
}

// The alert definition screen over the fixture's tables.
inline TFEmailDefault::Links definitionScreenLinks(HrFixture &m)
{
    TFEmailDefault::Links links;
    links.definitions = &m.table(QStringLiteral("EmailDefault"));
    links.emails = &m.table(QStringLiteral("Email"));
    links.fieldDefs = &m.table(QStringLiteral("rbField"));
    links.tableDefs = &m.table(QStringLiteral("rbTable"));
    links.reportItems = &m.table(QStringLiteral("rbItem"));
    links.contacts = &m.table(QStringLiteral("Contact"));
    return links;
}

} // namespace EmailTestData
