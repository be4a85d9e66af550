#pragma once

class TtvnDBISAMTable;

// What the foundation needs of the e-mail alerts: the trigger routines that go into the e-mail
// hooks of the tables. The e-mail module installs its own; until then the least behaviour
// keeps the pending marks and the last new entry's key.
class EmailServices
{
public:
    virtual ~EmailServices() = default;

    // Marks a post that must raise new-entry alerts: an insert, or the post of the entry whose
    // key is NewEntryKey.
    virtual void ProcessEmailBeforePost(TtvnDBISAMTable &table);
    // After a post that raised new-entry alerts, keeps the entry's key in NewEntryKey; clears
    // the marks.
    virtual void ProcessEmailAfterPost(TtvnDBISAMTable &table);
    virtual void ProcessEmailBeforeDelete(TtvnDBISAMTable &table);

    // While set, the triggers do nothing.
    bool triggersSuspended = false;

    static EmailServices &instance();
    static void install(EmailServices *services); // not owned; nullptr restores the default
};
