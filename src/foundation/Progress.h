#pragma once

#include <QString>

// The status text, gauge and busy cursor of long operations. Callers pair mode 0 with mode 2
// so that the gauge and cursor are reset even when the operation fails.
namespace TovrinCommon {

enum ProgressMode { ProgressStart = 0, ProgressPosition = 1, ProgressFinish = 2 };

// Mode 0: busy cursor when asked, gauge to 0 (gaugeStart 1) or 100 (gaugeStart 2), the panel
// shows the text and is enabled. Mode 1: the gauge shows current of total as a percentage.
// Mode 2: the panel is disabled and the cursor restored. Never throws.
void ProgressBarDo(int mode, int gaugeStart, int current, int total, const QString &text, bool busyCursor);

} // namespace TovrinCommon
