#pragma once

#include <QDateTime>
#include <QString>

namespace Engine {
class Database;
}

// The e-mail sending role in the shared user table: the row whose EmailProcess is set names the
// one session that sends. Its holder refreshes EmailLastChecked every minute; a mark older than
// the stale interval belongs to a session that is gone. Every change runs in one transaction that
// no other session's change can interleave with, so two sessions never both take the role.
namespace EmailRole {

// Takes the role for the user: when no other row holds a live one, or in every case with force
// (the designated sender), clearing the other rows. True when the user holds it afterwards.
bool take(Engine::Database &security, const QString &userCode, const QDateTime &now, qint64 staleSeconds,
          bool force);
// The holder's minute mark; false when the user no longer holds the role.
bool refresh(Engine::Database &security, const QString &userCode, const QDateTime &now);
// Clears the marks older than the stale interval.
void releaseStale(Engine::Database &security, const QDateTime &now, qint64 staleSeconds);
// The users whose rows hold the role (for tests and the users screen).
QStringList holders(Engine::Database &security);

} // namespace EmailRole
