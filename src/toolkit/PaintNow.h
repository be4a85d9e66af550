#pragma once

class QWidget;

namespace Toolkit {

// Paints a widget of a window at once, while long work keeps the event loop from running (the
// start-up's progress). A window just shown is painted only once the window system has exposed
// it, which takes the event loop: the events that expose it are let through first (no user
// input), for at most a second.
void paintNow(QWidget *widget);

} // namespace Toolkit
