// The engine's project file, model file and ROM image from arbitrary bytes: a load error
// or a configuration, never a crash. The input is split at the first two 0xFF bytes.
#include "IniFile.h"
#include "ProjectConfig.h"
#include "RomImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = all.split('\xFF');
    jorn::ProjectConfig config;
    config.projectPath = "/nowhere/TM214.dlp";
    config.folder = "/nowhere";
    IniFile project;
    if (project.LoadFromData(parts.value(0))) {
        IniFile overrides;
        const bool withOverrides = parts.size() > 3 && overrides.LoadFromData(parts.value(3));
        if (!jorn::ProjectConfig::ApplyProject(project, withOverrides ? &overrides : nullptr, config)) {
            IniFile model;
            if (model.LoadFromData(parts.value(1)))
                jorn::ProjectConfig::ApplyModel(model, config);
        }
    }
    const QByteArray rom = parts.value(2);
    jorn::ProjectConfig::ApplyRom(rom, config);
    jorn::rom::Decode(reinterpret_cast<const uint8_t*>(rom.constData()), size_t(rom.size()));
    return 0;
}
