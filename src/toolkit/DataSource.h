#pragma once

#include "engine/DataSet.h"

#include <QObject>
#include <QPointer>

namespace Toolkit {

// The link between one dataset and the controls that show it. It listens to the dataset and
// turns what happens into Qt signals; controls and models connect to those, never to the
// dataset directly. While the dataset's controls are disabled nothing is signalled; enabling
// them again signals one dataChanged, as the class library did.
//
// The dataset must outlive the data source, or be taken off it first (setDataSet(nullptr)).
class DataSource : public QObject, public Engine::DataSetListener
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(Engine::DataSet *dataSet, QObject *parent = nullptr);
    ~DataSource() override;

    Engine::DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(Engine::DataSet *dataSet);

    // A disabled source shows nothing, as if it had no dataset.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Whether controls may write into the dataset: it is open, not read-only, and the source
    // has not been made read-only itself.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    bool isActive() const;
    bool isReadOnly() const;
    Engine::DataSetState state() const;

    // Puts the dataset into edit when it is browsing; false when that is not allowed.
    bool edit();

    // Asks every control to hand its pending edit to the dataset; call it before posting.
    void updateRecord() { emit updateRecordRequested(); }
    // Hands pending edits over and posts when the dataset is editing (the navigator's Post).
    void post();

    // While muted the source swallows the dataset's notifications (used while the grid reads
    // rows behind the user's back).
    void setMuted(bool muted) { m_muted = muted; }
    bool isMuted() const { return m_muted; }

signals:
    void updateRecordRequested();
    void stateChanged();
    void scrolled();
    void dataChanged();
    void fieldValueChanged(Engine::Field *field);
    void controlsEnabledChanged(bool enabled);
    // The dataset was replaced or the source enabled or disabled: everything must be re-read.
    void dataSetReplaced();

protected:
    void dataSetStateChanged(Engine::DataSet &) override;
    void dataSetScrolled(Engine::DataSet &) override;
    void dataSetChanged(Engine::DataSet &) override;
    void fieldChanged(Engine::DataSet &, Engine::Field &field) override;
    void controlsEnabled(Engine::DataSet &, bool enabled) override;

private:
    bool quiet() const;

    Engine::DataSet *m_dataSet = nullptr;
    bool m_enabled = true;
    bool m_autoEdit = true;
    bool m_muted = false;
};

} // namespace Toolkit
