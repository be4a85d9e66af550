/* libTovlink.so: the HR and safety database for a web front end or another host.
 *
 * Every text in and out is UTF-8 and zero-terminated; a null argument counts as empty. A text
 * result stays valid until the next call on the same thread; the host frees nothing. Calls from
 * several threads are served one at a time. The number after each name is its ordinal.
 */
#ifndef TOVLINK_H
#define TOVLINK_H

#ifdef __cplusplus
extern "C" {
#endif

int Test1(void);                                         /* 1: always 123 */
const char *TestReg(const char *ignored);                /* 2 */
const char *SetConnection(const char *connectionText);   /* 3 */
const char *SaveCompanyDetails(const char *pairs);       /* 5 */
const char *SaveContactDetails(const char *pairs);       /* 6 */
const char *GetIniOptionsCustom(const char *key);        /* 7 */
const char *SavePerformanceDetails(const char *pairs);   /* 8 */
const char *SaveHazardDetails(const char *pairs);        /* 9 */
const char *SaveIncidentDetails(const char *pairs);      /* 10 */
const char *SaveEducationDetails(const char *pairs);     /* 11 */
const char *SaveEmployeeDetails(const char *pairs);      /* 12 */
const char *SaveLeaveApproval(const char *pairs);        /* 13 */
const char *GetWebUserLocations(const char *userName);   /* 14 */
const char *SaveLeaveRequest(const char *pairs);         /* 15 */
const char *GetWebUserAreas(const char *userName);       /* 16 */
const char *GetWebUserEmployees(const char *userName);   /* 17 */
const char *GetStaffAccess(const char *ignored);         /* 18 */
const char *RetrieveKeys(void);                          /* 19 */
const char *EmployeeGetData(const char *pairs);          /* 20 */
const char *EmployeeUpdate(const char *pairs);           /* 21 */
const char *EmployeeNew(const char *pairs);              /* 22 */

#ifdef __cplusplus
}
#endif

#endif
