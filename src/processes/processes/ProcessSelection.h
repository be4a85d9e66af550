#pragma once

#include <functional>

// Which process the Processes screen has chosen and whether its Process button may run it,
// without widgets: a node is taken only when the user holds its right, and the panel of the
// process before it is put away first.
class ProcessSelection
{
public:
    struct Panels
    {
        std::function<void(int number)> hide; // the panel of the process chosen before
        std::function<void(int number)> show; // prepares and shows the panel; may disable Process
    };

    explicit ProcessSelection(Panels panels);

    // The node with the number was chosen. A process the user may not run is reported and
    // leaves the panel, the current process and the disabled button as they were: false.
    bool choose(int number);

    int current() const { return m_current; }
    bool processEnabled() const { return m_processEnabled; }
    void setProcessEnabled(bool enabled);

    std::function<void(bool enabled)> processEnabledChanged;

    static inline const char *const RefusedText = "(C10) User does not have access to chosen process";

private:
    Panels m_panels;
    int m_current = 0;
    bool m_processEnabled = false;
};
