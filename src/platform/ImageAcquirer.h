#pragma once

#include "RawPicture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Pictures from a scanner or camera through SANE. With no device nothing is acquired; with
// several the caller's chooser picks one (the first when there is no chooser).
class ImageAcquirer
{
public:
    // The devices SANE finds, by name ("test:0"), with their vendor and model for a chooser.
    struct Device
    {
        QString name;
        QString description;
    };
    static QList<Device> devices();

    // A scanned picture: 8-bit grey (one byte a pixel) or RGB (three), rows packed.
    using Picture = RawPicture;

    // Chooses among the devices' descriptions: the index, or -1 to stop.
    using Chooser = std::function<int(const QStringList &descriptions)>;
    // One picture from the chosen device; a null picture when there is none, the user stopped
    // or the device failed (error says why, empty when nothing was there to scan).
    static Picture acquire(const Chooser &choose = {}, QString *error = nullptr);
};
