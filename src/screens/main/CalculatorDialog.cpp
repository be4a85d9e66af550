/*
 * Evaluates a chain of key presses strictly left to right, without operator precedence. Buttons
 * and keyboard both end in press, which either edits the typed number or folds it into the running
 * result through applyPending and prints that with show. An empty entry means the display holds
 * the current operand, and a null pending operation means the next operand starts a new result.
 */
#include "CalculatorDialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// The keypad, row by row.
const char *const keypad[5][4] = {
    {"C", "±", "%", "/"},
    {"7", "8", "9", "*"},
    {"4", "5", "6", "-"},
    {"1", "2", "3", "+"},
    {"0", ".", "=", ""},
};

} // namespace

CalculatorDialog::CalculatorDialog(QWidget *parent)
    : QDialog(parent)
    , m_display(new QLineEdit(this))
{
    setObjectName(QStringLiteral("RxCalculator1"));
    setWindowTitle(tr("Calculator"));
    m_display->setObjectName(QStringLiteral("Display"));
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    m_display->setText(QStringLiteral("0"));
    QFont font = m_display->font();
    font.setPointSize(font.pointSize() + 4);
    m_display->setFont(font);
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_display, 0, 0, 1, 4);
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 4; ++column) {
            const QString key = QString::fromUtf8(keypad[row][column]);
            if (key.isEmpty())
                continue;
            auto *button = new QPushButton(key, this);
            button->setAutoDefault(false);
            // Focus stays off the buttons, so a typed Space or digit is not taken by whichever
            // button was clicked last.
            button->setFocusPolicy(Qt::NoFocus);
            connect(button, &QPushButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(button, row + 1, column);
        }
}

QString CalculatorDialog::display() const
{
    return m_display->text();
}

// Fifteen significant digits hide binary rounding, so 0.1 + 0.2 reads 0.3. NaN or infinity sets
// the error flag, which the next press clears.
void CalculatorDialog::show(double number)
{
    if (!std::isfinite(number)) {
        m_error = true;
        m_display->setText(tr("Error"));
        return;
    }
    m_display->setText(QString::number(number, 'g', 15));
}

// With no operation pending the operand simply becomes the result. Division by zero yields NaN,
// which show turns into the error state.
void CalculatorDialog::applyPending(double operand)
{
    switch (m_pending.unicode()) {
    case '+':
        m_value += operand;
        break;
    case '-':
        m_value -= operand;
        break;
    case '*':
        m_value *= operand;
        break;
    case '/':
        m_value = operand == 0 ? std::nan("") : m_value / operand;
        break;
    default:
        m_value = operand;
    }
}

// For 2 + 3 * 4 =, the "*" first completes 2 + 3, so the result is 20. After an error any key but
// "C" resets and is then processed, so a digit starts a new number.
void CalculatorDialog::press(const QString &key)
{
    if (key == QLatin1String("C") || m_error) {
        m_value = 0;
        m_pending = QChar();
        m_entry.clear();
        m_error = false;
        m_display->setText(QStringLiteral("0"));
        if (key == QLatin1String("C"))
            return;
    }
    const QChar c = key.at(0);
    if (c.isDigit() || c == QLatin1Char('.')) {
        if (c == QLatin1Char('.') && m_entry.contains(QLatin1Char('.')))
            return;
        m_entry += c;
        m_display->setText(m_entry.startsWith(QLatin1Char('.')) ? QLatin1Char('0') + m_entry : m_entry);
        return;
    }
    const double operand = m_entry.isEmpty() ? m_display->text().toDouble() : m_entry.toDouble();
    if (key == QStringLiteral("±")) {
        m_entry = QString::number(-operand, 'g', 15);
        m_display->setText(m_entry);
        return;
    }
    if (c == QLatin1Char('%')) {
        // A percentage of the result so far, as desk calculators take it.
        const double percent = m_pending.isNull() ? operand / 100 : m_value * operand / 100;
        // 200 + 10 % puts 20 in the entry, so "=" gives 220; with nothing pending, 10 % gives 0.1.
        m_entry = QString::number(percent, 'g', 15);
        m_display->setText(m_entry);
        return;
    }
    // Two operators in a row only replace the pending one: 2 + * 3 = gives 6.
    if (!m_entry.isEmpty() || m_pending.isNull())
        applyPending(operand);
    m_entry.clear();
    m_pending = c == QLatin1Char('=') ? QChar() : c;
    show(m_value);
}

void CalculatorDialog::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        press(QStringLiteral("="));
        return;
    }
    // Escape clears first and reaches the dialog's own handling once nothing is entered and the
    // result is zero.
    if (event->key() == Qt::Key_Escape && m_entry.isEmpty() && m_value == 0) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Delete) {
        press(QStringLiteral("C"));
        return;
    }
    // The size test matters because contains is true for an empty string, and press reads the
    // first character.
    if (text.size() == 1 && QStringLiteral("0123456789.+-*/=%").contains(text)) {
        press(text);
        return;
    }
    QDialog::keyPressEvent(event);
}
