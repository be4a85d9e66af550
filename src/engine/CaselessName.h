#pragma once

#include <QHashFunctions>
#include <QString>

namespace Engine {

// A field, column or table name as a hash key that matches in any case, without an upper-cased
// copy of every name looked up (opening a wide table looks up each of its columns a few times).
struct CaselessName
{
    QString text;

    friend bool operator==(const CaselessName &a, const CaselessName &b) noexcept
    {
        return a.text.size() == b.text.size() && a.text.compare(b.text, Qt::CaseInsensitive) == 0;
    }
};

size_t qHash(const CaselessName &name, size_t seed = 0) noexcept;

} // namespace Engine
