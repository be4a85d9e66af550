#include "StyleIcons.h"

#include <QHash>

namespace Toolkit {

namespace {

struct Cache
{
    const QStyle *style = nullptr;
    QHash<int, QIcon> icons;
};

Cache &cache()
{
    static Cache made;
    return made;
}

} // namespace

QIcon standardIcon(const QStyle &style, QStyle::StandardPixmap which)
{
    Cache &known = cache();
    if (known.style != &style) {
        // Another style (or a new one in a freed one's place) draws differently.
        known.icons.clear();
        known.style = &style;
        QObject::connect(&style, &QObject::destroyed, [] { cache().style = nullptr; });
    }
    auto found = known.icons.constFind(int(which));
    if (found == known.icons.cend())
        found = known.icons.insert(int(which), style.standardIcon(which));
    return *found;
}

} // namespace Toolkit
