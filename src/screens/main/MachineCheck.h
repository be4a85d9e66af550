#pragma once

#include <QString>

namespace Engine {
class DataSet;
}

// The check that no other computer has logged in under this session's user name: the user's
// row of the user list holds the identifier of the computer that logged in last.
namespace MachineCheck {

struct Result
{
    bool mismatch = false;
    QString stored; // the identifier found; empty for a missing row or no value
};

// Refreshes the user list and compares the user's <product>MachineId with the session's. A
// missing row or an identifier without a value counts as a mismatch: such a session was taken
// over or its user removed. A failing read throws and means nothing here.
Result check(Engine::DataSet &userList, const QString &userCode, const QString &productCode,
             const QString &sessionMachineId);

} // namespace MachineCheck
