/*
 * Runs an action and catches engine errors; other exceptions reach the caller.
 */
#include "EngineErrors.h"

#include "engine/Errors.h"

QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Engine::EngineError &error) {
        return error.message();
    }
    return {};
}
