#pragma once

// The engine's files: the project file (our own ini: format, model file, RAM image names,
// calculator, key-log, add-in and engine settings, faults to inject), the model file that
// names the ROM image, and the ROM image itself. Names are relative to the project file's
// folder. An ini file named by the environment variable JORNAPPIF_OVERRIDES overrides
// single keys, so whole-program tests can steer the engine without touching the data.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class IniFile;

namespace jorn {

// An error notice of the load step: cause and error codes, and the file or key it names.
struct LoadError {
    int32_t cause = 0;
    int32_t error = 0;
    std::string info;
};

namespace cause {
constexpr int32_t ProjectFile = 1;
constexpr int32_t ModelFile = 2;
constexpr int32_t ModelSetup = 3;
constexpr int32_t RamImage = 5;
constexpr int32_t CpuImage = 6;
constexpr int32_t ModelSave = 258;
} // namespace cause

namespace error {
constexpr int32_t InformationMissing = 12;
constexpr int32_t FileNotFound = 20;
constexpr int32_t AccessDenied = 23;
constexpr int32_t WriteFailed = 24;
constexpr int32_t ReadFailed = 25;
constexpr int32_t OtherFileError = 26;
constexpr int32_t BadFormat = 40;
} // namespace error

class ProjectConfig {
public:
    static constexpr const char* kFormat = "JornStandIn 1";

    QString projectPath;
    QString folder;
    QString modelPath;
    QString romPath;
    QString ramImagePath;
    QString cpuImagePath;

    uint32_t romId = 0;
    QString osVersion; // the project's, else the ROM's
    int bootMs = 50;
    int computeMs = 0;
    bool stopPlayOnError = true;
    int addinDelayMs = 300;
    int terminateGraceMs = 2000;
    int lockWatchdogMs = 0;
    std::vector<std::pair<QString, QString>> faults; // [Faults] keys and values, in order

    // Reads all three files (and the overrides).
    static std::variant<ProjectConfig, LoadError> Load(const QString& projectFile);

    // The steps, over files already read; used by Load and by the fuzz targets.
    static std::optional<LoadError> ApplyProject(const IniFile& project, const IniFile* overrides,
                                                 ProjectConfig& config);
    static std::optional<LoadError> ApplyModel(const IniFile& model, ProjectConfig& config);
    static std::optional<LoadError> ApplyRom(const QByteArray& rom, ProjectConfig& config);

    static QString NormalisePath(const QString& path);
};

} // namespace jorn
