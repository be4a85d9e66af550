#pragma once

#include <QWidget>
#include <functional>

class QFormLayout;
class QLabel;

namespace ReportEngine {

class ReportDesign;
struct DesignerProperty;

// The properties of the selected components, one editor per property that every selected kind
// has, built from the designer's property table. Each finished edit is one undoable step.
class PropertyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PropertyPanel(ReportDesign &design, QWidget *parent = nullptr);

    // The field names a pipeline offers (the designer opens its data views for them).
    void setFieldSource(std::function<QStringList(const QString &pipeline)> source) { m_fields = std::move(source); }
    // Rebuilds the editors for the current selection.
    void rebuild();
    // The editor of a property by template key, for the keyboard and tests.
    QWidget *editor(const QString &key) const;

Q_SIGNALS:
    void failed(const QString &message);

private:
    QWidget *makeEditor(const DesignerProperty &property, const QVariant &value);
    void apply(const QString &key, const QVariant &value);
    // The current band's height, visibility and growth, while no component is selected.
    void showBand();
    QStringList pipelines() const;

    ReportDesign &m_design;
    QFormLayout *m_form;
    QLabel *m_heading;
    std::function<QStringList(const QString &)> m_fields;
    bool m_filling = false;
    bool m_rebuildPending = false;
};

} // namespace ReportEngine
