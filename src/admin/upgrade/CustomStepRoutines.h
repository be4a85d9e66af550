#pragma once

#include <QStringList>

// The written-out custom steps, one routine each; the step table calls them.
namespace Upgrade {

void step1();
void step2();
void step3();
void step4();
void step5();
void step6();
void step7();
void step9();
void step11();
void step12();
void step13();
void step17();

// The tables and columns each step creates and changes, as the statements it runs.
QStringList step1Schema();
QStringList step2Schema();
QStringList step4Schema();
QStringList step6Schema();
QStringList step7Schema();
QStringList step9Schema();
QStringList step11Schema();
QStringList step13Schema();

} // namespace Upgrade
