/*
 * Keeps the installed host factory in a function-local static, built on first use, and yields
 * nullptr when none is set.
 */
#include "RecordWindowHost.h"

namespace {

RecordWindowHost::Factory &factory()
{
    static RecordWindowHost::Factory installed;
    return installed;
}

} // namespace

void RecordWindowHost::setFactory(Factory newFactory)
{
    factory() = std::move(newFactory);
}

std::unique_ptr<RecordWindowHost> RecordWindowHost::create(TFMain &main)
{
    if (factory())
        return factory()(main);
    return nullptr;
}
