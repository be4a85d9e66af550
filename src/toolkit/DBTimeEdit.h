#pragma once

#include "DataAware.h"

#include <QLineEdit>
#include <QTime>

#include <optional>

namespace Toolkit {

// Time box of a time field that can be empty: shown as "h:mm AM" unless told otherwise, typed
// in any of the usual ways ("9:30 pm", "21:30", "2130"), stepped by Up, Down and the wheel in
// steps of a set number of minutes (from an empty box: midnight), stored when left, on Enter or
// when the record posts.
// Empty text stores no time; text that is no time is refused with the field named.
class DBTimeEdit : public QLineEdit, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBTimeEdit(QWidget *parent = nullptr);

    void setStepMinutes(int minutes) { m_stepMinutes = minutes; }
    int stepMinutes() const { return m_stepMinutes; }
    // How the time is shown (QTime's format); typing takes every way above whatever it is.
    void setDisplayFormat(const QString &format);
    const QString &displayFormat() const { return m_displayFormat; }

    // The shown time; invalid when the box is empty or holds no time.
    QTime time() const;
    void setTime(const QTime &time);

    // "930", "9:30", "9:30 pm", "21:30:00": the time typed, an invalid time for empty text, and
    // nothing for text that is no time.
    static std::optional<QTime> typedTime(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    bool commit();
    void step(int steps);
    int m_stepMinutes = 5;
    QString m_displayFormat = QStringLiteral("h:mm AP");
};

} // namespace Toolkit
