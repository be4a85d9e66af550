#pragma once

// The main window's Graphs command: the "FGraph" opener makes the graph viewer once, on the
// custom database, and shows it; a minimised viewer comes back maximised.
namespace GraphViewer {

void install();

} // namespace GraphViewer
