#pragma once

namespace CustomData {

// Custom.FSubSaveRec: the record window's save step, run when it loses the focus or is asked to
// close. On the company structure the location is posted and a changed address or phone is
// offered to the records that share it. False when that failed (reported); the window then
// stays open.
bool FSubSaveRec(int kind);

} // namespace CustomData
