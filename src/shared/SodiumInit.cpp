/*
 * Starts libsodium through a function static, so a failed start throws at every call.
 */
#include "SodiumInit.h"

#include "ShareError.h"

#include <sodium.h>

void ensureSodium()
{
    static const bool started = sodium_init() >= 0;
    if (!started)
        throw ShareError(QStringLiteral("The cryptography library could not be started"));
}
