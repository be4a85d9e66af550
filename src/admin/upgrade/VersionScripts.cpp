#include "VersionScripts.h"

// The scripts still to be written change nothing; the others live in scripts/.
void UpgradeV4_8_0() {}
void UpgradeV4_8_1() {}
void UpgradeV4_9_0() {}
void UpgradeV4_10_0() {}
void UpgradeV4_10_1() {}
void UpgradeV4_10_2() {}
void UpgradeV4_10_3() {}
void UpgradeV5_0_0() {}
void UpgradeV5_1_0() {}
void UpgradeV5_5_0() {}
void UpgradeV5_6_0() {}
