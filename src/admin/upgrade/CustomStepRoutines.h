#pragma once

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

} // namespace Upgrade
