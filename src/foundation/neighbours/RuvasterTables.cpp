#include "RuvasterTables.h"

namespace {
TRuvasterTables *g_instance = nullptr;
}

TRuvasterTables::TRuvasterTables()
{
    g_instance = this;
}

TRuvasterTables::~TRuvasterTables()
{
    if (g_instance == this)
        g_instance = nullptr;
}

TRuvasterTables *TRuvasterTables::instance()
{
    return g_instance;
}
