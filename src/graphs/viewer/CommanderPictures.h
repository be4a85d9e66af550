#pragma once

#include <QIcon>

// The pictures of the graph viewer's hidden tool bar buttons, which the chart commander's 3D,
// Rotate, Zoom, Move and Copy buttons take: drawn here, so the program ships no image files.
namespace CommanderPictures {

enum class Picture { ThreeD, Rotate, Zoom, Move, Copy };

QIcon icon(Picture picture);

} // namespace CommanderPictures
