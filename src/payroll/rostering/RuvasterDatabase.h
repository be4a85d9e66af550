#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rostering program's database over ODBC (DBRuvaster): its folder's SQLite file through the
// SQLite driver, or any ODBC connection text. Names are quoted as the tables have them; values
// always go in as parameters. A table or column the program's database lacks is an
// Engine::NotFound naming it, raised before the statement runs.
class RuvasterDatabase
{
public:
    using Values = QList<QPair<QString, QVariant>>;

    // The file the rostering folder holds, and the driver it is read with.
    static const QString FileName;
    static const QString SqliteDriver;

    RuvasterDatabase();
    ~RuvasterDatabase();
    RuvasterDatabase(const RuvasterDatabase &) = delete;
    RuvasterDatabase &operator=(const RuvasterDatabase &) = delete;

    // The ODBC text for a "RuvasterDir" value: a text with "=" as it is, else the folder's file.
    static QString connectionText(const QString &location);

    // Connects (again when the location changed). Empty location: not connected, no message.
    bool connect(const QString &location, QString &message);
    bool connected() const;
    void disconnect();

    // The table's column as the table spells it; raises when either is missing.
    QString column(const QString &table, const QString &name);
    bool hasColumn(const QString &table, const QString &name);

    void insert(const QString &table, const Values &values);
    // The first column of the first row, null without one.
    QVariant value(const QString &table, const QString &selected, const Values &where = {},
                   const QString &orderBy = {});
    // The column's values of the rows matching the values, in the order of `orderBy`.
    QVariantList columnValues(const QString &table, const QString &name, const Values &where,
                              const QString &orderBy);
    // Rows of the table matching the values, counted; a text column compared without case when
    // asked.
    int count(const QString &table, const Values &where, bool caseless = false);
    // The highest value of the column plus 1 (1 for an empty table), inside the running
    // transaction, with the table locked against other draws where the server needs it.
    qint64 nextNumber(const QString &table, const QString &name);

    void begin();
    void commit();
    void rollback() noexcept;

private:
    QStringList columnsOf(const QString &table);
    QString quotedTable(const QString &table);
    QVariantList select(const QString &table, const QString &selected, const Values &where, const QString &orderBy,
                        bool firstOnly);
    QString conditions(const QString &table, const Values &where, bool caseless);
    void run(const QString &table, const QString &statement, const QVariantList &values);
    QSqlDatabase database() const;

    QString m_connectionName;
    QString m_location;
    QHash<QString, QStringList> m_columns; // by lower-case table name
    bool m_inTransaction = false;
};
