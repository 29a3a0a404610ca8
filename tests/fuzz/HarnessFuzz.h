#pragma once

// What the test harness's fuzz targets share: a failed property ends the run as a
// finding, and the files they read lie in one temporary folder of the process.
#include <QTemporaryDir>
#include <cstdlib>

namespace HarnessFuzz {

inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}

inline const QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    Require(folder.isValid());
    return folder;
}

} // namespace HarnessFuzz
