#pragma once

#include "RegistryStore.h"

// The registry of a machine without one: one JSON file per root ("<root>.json") in a folder,
// read when the store is made and rewritten whole (atomically, readable by the owner only)
// after every change.
class FileRegistryStore : public RegistryStore
{
public:
    explicit FileRegistryStore(const QString &folder);

    // "registry" in the user's configuration folder.
    static QString defaultFolder();
    // An unreadable file of a root: its message; the root then starts empty.
    const QStringList &loadErrors() const { return m_loadErrors; }

protected:
    int changed(const QString &root) override;

private:
    QString fileOf(const QString &root) const;
    void load(const QString &file);

    QString m_folder;
    QStringList m_loadErrors;
};
