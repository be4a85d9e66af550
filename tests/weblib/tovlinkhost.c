/* A host of libTovlink.so: loads the library given as the first argument, looks up every
 * export, then reads lines "Name<TAB>argument" and prints each result on a line of its own. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef const char *(*TextExport)(const char *);
typedef const char *(*NoArgExport)(void);
typedef int (*IntExport)(void);

/* Test1 must stay first: main calls slot 0 as the export that returns an int. */
static const char *const names[] = {
    "Test1", "TestReg", "SetConnection", "SaveCompanyDetails", "SaveContactDetails", "GetIniOptionsCustom",
    "SavePerformanceDetails", "SaveHazardDetails", "SaveIncidentDetails", "SaveEducationDetails",
    "SaveEmployeeDetails", "SaveLeaveApproval", "GetWebUserLocations", "SaveLeaveRequest", "GetWebUserAreas",
    "GetWebUserEmployees", "GetStaffAccess", "RetrieveKeys", "EmployeeGetData", "EmployeeUpdate", "EmployeeNew",
};

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    /* RTLD_NOW resolves every function at load, so a missing dependency ends the program here and
       not in the middle of a call. */
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    void *exports[sizeof names / sizeof *names];
    for (size_t i = 0; i < sizeof names / sizeof *names; ++i) {
        exports[i] = dlsym(library, names[i]);
        if (!exports[i]) {
            fprintf(stderr, "missing export %s\n", names[i]);
            return 4;
        }
    }
    char line[65536];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = 0;
        char *tab = strchr(line, '\t');
        /* Stays NULL when the line has no tab. A tab with nothing after it gives an empty string
           instead, so a caller can test both. */
        const char *argument = NULL;
        if (tab) {
            *tab = 0;
            argument = tab + 1;
        }
        size_t i = 0;
        while (i < sizeof names / sizeof *names && strcmp(names[i], line) != 0)
            ++i;
        /* An unknown name still gets a line, which keeps requests and answers in step. */
        if (i == sizeof names / sizeof *names) {
            printf("?\n");
        } else if (i == 0) {
            printf("%d\n", ((IntExport)exports[0])());
        } else if (strcmp(line, "RetrieveKeys") == 0) {
            printf("%s\n", ((NoArgExport)exports[i])());
        } else {
            printf("%s\n", ((TextExport)exports[i])(argument));
        }
        /* Output to a pipe is held back in a buffer, so without the flush the caller would wait
           for an answer that has not left. */
        fflush(stdout);
    }
    dlclose(library);
    return 0;
}
