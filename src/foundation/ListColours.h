#pragma once

// The list colours of the installation, read from the options store.
namespace TovrinCommon {

// Fills the program-wide list colours (Toolkit::GridColours::instance()) from the option
// "colourValues" of section "OptionsCustom" of OptionsIni; reset, or an empty option, gives
// the defaults. An unreadable colour in positions 1 to 7 throws Engine::ConversionError, the
// colours before it already set. Called once the options are loaded (after the log-in), by
// the options screen's reset and when the payroll link is given the options; until then the
// lists have the defaults.
void LoadGridColours(bool reset);

} // namespace TovrinCommon
