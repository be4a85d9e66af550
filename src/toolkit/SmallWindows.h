#pragma once

#include <QDialog>

class QStatusBar;

namespace Toolkit {

class DBRichEdit;

// "Peplar Initialization for first time use": a fixed window without border icons whose whole
// area is a status bar; the first-time set-up writes each step into it.
class FirstTimeWindow : public QDialog
{
    Q_OBJECT
public:
    explicit FirstTimeWindow(QWidget *parent = nullptr);
    void progress(const QString &text);
    QString text() const;

private:
    QStatusBar *m_status;
};

// "Clipboard Viewer": what the clipboard holds (text or picture), with scroll bars, and OK.
class ClipViewer : public QDialog
{
    Q_OBJECT
public:
    explicit ClipViewer(QWidget *parent = nullptr);
};

// "Conditions of Use": the product's conditions in a read-only rich-text box, and OK.
class ConditionsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ConditionsWindow(const QString &conditionsText, QWidget *parent = nullptr);
};

} // namespace Toolkit
