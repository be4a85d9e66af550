#pragma once

#include <QDialog>

class QCalendarWidget;

// The tool window "Calendar": a read-only month calendar opened at today.
class TFCalendar : public QDialog
{
    Q_OBJECT
public:
    explicit TFCalendar(QWidget *parent = nullptr);
    QCalendarWidget *calendar() const { return m_calendar; }

private:
    QCalendarWidget *m_calendar;
};

// The window "About": the program's picture and version, and its conditions of use.
class TFAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TFAboutBox(QWidget *parent = nullptr);
    // The version line: the program's four version numbers.
    static QString versionText();
};
