#pragma once

#include <QDialog>

class QLineEdit;

// The main window's calculator: digits, the four operations, percent, sign and clear, worked
// left to right as a desk calculator does. Keys type as the buttons do.
class CalculatorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CalculatorDialog(QWidget *parent = nullptr);

    // A button's or key's text: "0"-"9", ".", "+", "-", "*", "/", "=", "%", "±", "C".
    void press(const QString &key);
    QString display() const;
    double value() const { return m_value; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyPending(double operand);
    void show(double number);

    QLineEdit *m_display;
    double m_value = 0;       // the result so far
    QChar m_pending;          // the operation waiting for its second operand
    QString m_entry;          // the number being typed
    bool m_error = false;
};
