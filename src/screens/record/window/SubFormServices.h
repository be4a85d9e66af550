#pragma once

#include "data/RecordWindowServices.h"

// The rules' view of the open record window and its kind form: controls by component name,
// the active page's Tag, the counters and the record-kind routines. A name the rules ask for
// that the window and its form lack is reported once, naming both.
class SubFormServices : public RecordWindowServices
{
public:
    void setControlEnabled(const QString &control, bool enabled) override;
    void setControlVisible(const QString &control, bool visible) override;
    void setControlColour(const QString &control, Colour colour) override;
    void setControlText(const QString &control, const QString &text) override;
    bool controlChecked(const QString &control) const override;
    void setControlChecked(const QString &control, bool checked) override;
    void bindControl(const QString &control, const QString &dataSource) override;
    QString controlOfField(const QString &dataSet, const QString &field) const override;
    QString payrollFieldControls(const QString &key) const override;
    void setLookupList(const QString &control, Engine::DataSet *rows, const QString &keyField,
                       const QStringList &columns) override;
    bool pageLocked() const override;
    int activePageTag() const override;
    bool listGridFiltered() const override;
    void UpdateCounter(int mode) override;
    void UpdateSubCounter(int tab) override;
    void DisplayAttachNbr() override;
    void DisplayAttachSubNbr(int tab) override;
    void TabFilterChange(const QString &handler) override;
    void RecordKindRoutine(const QString &routine, const QVariantList &arguments) override;

    // Makes these the installed services (the record window does at creation).
    static void installOnce();

private:
    QWidget *find(const QString &control) const;
};
