#pragma once

#include <QString>

namespace Engine {
class DataSet;
}

// What the payroll screens share: a field's text and the program's message box questions.
namespace PayrollScreens {

QString text(const Engine::DataSet &set, const char *field);
void setText(Engine::DataSet &set, const char *field, const QString &value);
// Yes/No; true for Yes. The caption "Confirm" unless another is given.
bool yes(const QString &question, const QString &caption = QStringLiteral("Confirm"));
// An OK box.
void tell(const QString &text);

} // namespace PayrollScreens
