#pragma once

#include <QByteArray>

// A picture as 8-bit samples, rows packed: one sample a pixel (grey), three (RGB) or four
// (RGBA). The form scanners and the JPEG 2000 codec hand pictures over in, free of the GUI.
struct RawPicture
{
    int width = 0;
    int height = 0;
    int samplesPerPixel = 1;
    QByteArray pixels;
    bool isNull() const { return width <= 0 || height <= 0; }
};
