#pragma once

class QPrinter;
class QWidget;

namespace Toolkit {

// Prints a grid, tree list or organisation chart as the user sees it: the header's captions
// (when shown) on every page, every row as text in the columns' order and proportions, the
// summary footer (when shown) at the end; a chart prints its picture. The list popup's Print
// and the report screen's grid printing share it.
void PrintList(QWidget &list, QPrinter &printer);

} // namespace Toolkit
