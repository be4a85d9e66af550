/*
 * Walks the ODBC driver manager's lists of data sources and drivers and answers whether a name is
 * in them. Both lists come from one loop in readList, which allocates its own environment handle
 * and frees it before returning. The two lookup functions build the whole list for each non-empty
 * name they are asked about.
 */
#include "OdbcCatalog.h"

#include <sql.h>
#include <sqlext.h>

namespace {

enum class List { DataSources, Drivers };

QStringList readList(List list)
{
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return {};
    // The version has to be declared before the first listing call, which the driver manager
    // otherwise rejects as out of sequence.
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    QStringList names;
    SQLCHAR name[512];
    SQLCHAR detail[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT detailLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
        const SQLRETURN result =
            list == List::DataSources
                ? SQLDataSources(environment, direction, name, sizeof name, &nameLength, detail, sizeof detail, &detailLength)
                : SQLDrivers(environment, direction, name, sizeof name, &nameLength, detail, sizeof detail, &detailLength);
        // The end of the list and an error both stop the loop here, and the names gathered so far
        // are returned.
        if (!SQL_SUCCEEDED(result))
            break;
        names << QString::fromUtf8(reinterpret_cast<const char *>(name));
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return names;
}

} // namespace

namespace OdbcCatalog {

QStringList DataSources()
{
    return readList(List::DataSources);
}

QStringList Drivers()
{
    return readList(List::Drivers);
}

} // namespace OdbcCatalog

namespace PayrollConnection {

bool DataSourceExists(const QString &name)
{
    return !name.isEmpty() && OdbcCatalog::DataSources().contains(name, Qt::CaseInsensitive);
}

bool DriverListed(const QString &name)
{
    return !name.isEmpty() && OdbcCatalog::Drivers().contains(name, Qt::CaseInsensitive);
}

} // namespace PayrollConnection
