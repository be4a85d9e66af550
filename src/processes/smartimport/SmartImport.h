#pragma once

// The smart import's entries into the program: the "FImport" opener (no arguments: the import
// layout dialog; "Process": the smart import panel in a window of its own).
namespace SmartImport {

void install();

} // namespace SmartImport
