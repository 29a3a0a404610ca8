/*
 * Holds the one registered application pointer that Instance returns and SetInstance replaces; it
 * stays nullptr until something registers.
 */
#include "mainframe/MainFrameApp.h"

namespace {
MainFrameApp* g_instance = nullptr;
} // namespace

MainFrameApp* MainFrameApp::Instance()
{
    return g_instance;
}

void MainFrameApp::SetInstance(MainFrameApp* app)
{
    g_instance = app;
}
