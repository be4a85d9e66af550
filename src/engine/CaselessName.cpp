#include "CaselessName.h"

namespace Engine {

size_t qHash(const CaselessName &name, size_t seed) noexcept
{
    // Folded as the caseless comparison folds; a surrogate (a letter beyond the basic plane) is
    // left out, so that names equal in any case always hash alike.
    size_t hash = seed ^ 0x9e3779b97f4a7c15ULL;
    for (const QChar c : name.text) {
        char16_t unit = c.unicode();
        if (unit < 0x80) {
            if (unit >= u'A' && unit <= u'Z')
                unit = char16_t(unit + 32);
        } else if (c.isSurrogate()) {
            continue;
        } else {
            unit = QChar::toCaseFolded(unit);
        }
        hash = (hash ^ unit) * 0x100000001b3ULL;
    }
    return hash;
}

} // namespace Engine
