#pragma once

// The main of a device benchmark: the widgets need an application, offscreen unless the
// caller chose a platform.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

inline int RunBenchmarksWithApplication(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
