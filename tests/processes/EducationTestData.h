#pragma once

// The education tests' data: three courses on list 351, the education key counter, entries
// written and read back, and the wizards' sources on the fixture's cursors.

#include "HrFixture.h"

#include "engine/Query.h"
#include "processes/education/EducationBulk.h"
#include "processes/education/EducationBulkWizard.h"

#include <QDate>
#include <QList>
#include <QVariantMap>

namespace EducationTestData {

inline constexpr qint64 CourseSafety = 9701, CourseWelding = 9702, CourseHealth = 9703;

inline void addCourses(HrFixture &fixture)
{
    for (const auto &[code, name] : {std::pair{CourseSafety, "Safety"}, std::pair{CourseWelding, "Welding"},
                                     std::pair{CourseHealth, "Men's Health"}})
        fixture.addRow(QStringLiteral("TableCode"), {{"Code", code}, {"ParentCode", 351}, {"DescriptionLong", name}});
    fixture.addRow(QStringLiteral("TableCode"), {{"Code", EducationBulk::EducationCounter}, {"ParameterNumber1", 9800}});
}

inline void addEducation(HrFixture &fixture, qint64 code, qint64 staff, qint64 course, const HrFixture::Values &more = {})
{
    HrFixture::Values values{{"Code", code}, {"StaffCode", staff}, {"CourseCode", course}};
    values << more;
    fixture.addRow(QStringLiteral("Education"), values);
}

// The stored rows' field, by code, for one employee or all (staff 0).
inline QMap<qint64, QVariant> educationOf(HrFixture &fixture, qint64 staff, const QString &field)
{
    Engine::Query read;
    read.setDatabase(fixture.database(QStringLiteral("DBCustom")));
    read.setSql(QStringLiteral("select Code, \"") + field
                + QStringLiteral("\" from Education where StaffCode = :S or :S = 0 order by Code"));
    read.setParam(QStringLiteral("S"), staff);
    read.open();
    QMap<qint64, QVariant> found;
    for (const QVariantList &row : read.columnValues({read.field(0), read.field(1)}))
        found.insert(row.at(0).toLongLong(), row.at(1));
    return found;
}

// The courses an employee holds, in code order.
inline QList<qint64> coursesOf(HrFixture &fixture, qint64 staff)
{
    QList<qint64> courses;
    for (const QVariant &course : educationOf(fixture, staff, QStringLiteral("CourseCode")))
        courses << course.toLongLong();
    std::sort(courses.begin(), courses.end());
    return courses;
}

// The wizards' sources on the fixture's cursors.
struct TestCursors
{
    std::unique_ptr<TtvnDBISAMTable> education, staff, contacts;
    // The course list the review rows look their course names up in, as the record windows' is.
    Engine::Query courses;

    explicit TestCursors(HrFixture &fixture)
        : education(fixture.newCursor(QStringLiteral("Education"))),
          staff(fixture.newCursor(QStringLiteral("Staff"))),
          contacts(fixture.newCursor(QStringLiteral("Contact")))
    {
        courses.setDatabase(fixture.database(QStringLiteral("DBCustom")));
        courses.setSql(QStringLiteral("select Code, DescriptionLong from TableCode where ParentCode = 351"));
        courses.open();
    }
    EducationSources sources(HrFixture &fixture)
    {
        const CommonDataShare::KeyCursors keys = fixture.keyCursors();
        EducationSources made;
        made.database = fixture.database(QStringLiteral("DBCustom"));
        made.education = education.get();
        made.staffWork = staff.get();
        made.checkKey = &keys.checkKey;
        made.counters = &keys.tableCode;
        made.lists.contacts = contacts.get();
        made.lists.resolve = [this](const QString &codeField) {
            if (codeField != QLatin1String("CourseCode"))
                return EducationBulk::LookupSource{};
            return EducationBulk::LookupSource{&courses, QStringLiteral("Code"), QStringLiteral("DescriptionLong")};
        };
        return made;
    }
};

} // namespace EducationTestData
