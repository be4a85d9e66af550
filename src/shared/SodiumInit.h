#pragma once

// Starts libsodium once per process; every routine that calls it goes through this first.
// Throws ShareError when the library cannot start (no usable random source).
void ensureSodium();
