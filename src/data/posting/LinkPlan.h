#pragma once

#include "LinkSupport.h"

#include <QList>
#include <QString>

namespace Engine {
class DataSet;
}

namespace Posting {

class RuleContext;

// One change of a linked row, decided (questions asked, code lists mapped, new rows appended)
// before anything is written.
struct LinkChange
{
    enum Kind {
        Write,  // the row (found by code, or the appended one in insert state) gets the values
        Delete, // the row is deleted
        Unflag, // the row's link flag is cleared
    };
    Kind kind = Write;
    Engine::DataSet *target = nullptr; // a work cursor
    qint64 code = 0;                   // the linked row; 0 for the appended row
    QString flagField;                 // Unflag: IsAction, IsRTW ...
    Links::Values values;              // Write
    QString sourceLinkField;           // the source's field that holds the link, or empty
    QString tag;                       // where a failure is reported: "Unit.Routine"
};

// The changes of a source row's linked entries, written as one unit with the source's post: all
// of them or none. The source row (in edit) gets the codes of the rows written and loses those
// of the rows unlinked; a failure puts its link fields back, cancels the appended rows and rolls
// the writes back.
class LinkPlan
{
public:
    explicit LinkPlan(Engine::DataSet &source);
    ~LinkPlan();
    LinkPlan(const LinkPlan &) = delete;
    LinkPlan &operator=(const LinkPlan &) = delete;

    void add(const LinkChange &change);
    bool isEmpty() const { return m_changes.isEmpty(); }
    // Datasets to refresh once the unit is written.
    void refreshAfter(Engine::DataSet *dataSet);

    // Writes the changes as one unit. A failure is reported once, with the tag of the change
    // that failed, and the silent abort is raised, so that the source post fails too.
    void apply();
    // Reports a failure met while the plan was made, drops the appended rows and raises the
    // silent abort.
    [[noreturn]] void fail(const QString &tag, std::exception_ptr error);

private:
    void applyOne(const LinkChange &change);
    void cancelAppended();
    void restoreSource();

    Engine::DataSet &m_source;
    QList<LinkChange> m_changes;
    QList<Engine::DataSet *> m_refresh;
    QList<QPair<QString, QVariant>> m_sourceLinks; // link fields as they were
    bool m_done = false;
};

} // namespace Posting
