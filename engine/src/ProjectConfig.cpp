/*
 * Builds a ProjectConfig from four sources: the project INI file, an optional overrides INI named
 * by an environment variable, the model INI the project names, and the ROM image the model names.
 * Load reads each file in that order and hands it to ApplyProject, ApplyModel and ApplyRom, which
 * fill fields of the same ProjectConfig. The first problem stops the load with a LoadError naming
 * a cause, an error and the offending file or key. Later steps depend on paths set by earlier
 * ones: the model path comes from the project, and the ROM path from the model.
 */
#include "ProjectConfig.h"

#include "IniFile.h"
#include "LocalPath.h"
#include "RomImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace jorn {

namespace {

constexpr int kMaxMs = 600000;
constexpr qint64 kMaxRomFile = 2 * 1024 * 1024;

LoadError Error(int32_t cause, int32_t error, const QString& info)
{
    return {cause, error, info.toStdString()};
}

// Looks up each key in the overrides first and falls back to the project, key by key, so
// overriding one key leaves the others from the project.
class Settings {
public:
    Settings(const IniFile& project, const IniFile* overrides) : m_project(project), m_overrides(overrides) {}

    bool Has(const QString& section, const QString& key) const
    {
        return (m_overrides && m_overrides->HasKey(section, key)) || m_project.HasKey(section, key);
    }
    QString Get(const QString& section, const QString& key) const
    {
        if (m_overrides && m_overrides->HasKey(section, key))
            return m_overrides->GetString(section, key);
        return m_project.GetString(section, key);
    }
    // A plain decimal number within 0..max; missing or empty gives the default.
    std::optional<int> Number(const QString& section, const QString& key, int defaultValue, int max) const
    {
        const QString text = Get(section, key).trimmed();
        // Blank or missing gives the default; anything else must parse as a base-10 integer within
        // 0..max, so "-1" or "abc" fails the load instead of falling back.
        if (!Has(section, key) || text.isEmpty())
            return defaultValue;
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        if (!ok || value < 0 || value > max)
            return std::nullopt;
        return value;
    }

private:
    const IniFile& m_project;
    const IniFile* m_overrides;
};

// Unlike host::IsPlainFileName, this allows separators, so project and model entries may name
// paths in subfolders.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && name != "." && name != "..";
}

} // namespace

QString ProjectConfig::NormalisePath(const QString& path)
{
    QString p = path;
    // Backslashes become forward slashes, so "sub\model.ini" becomes "sub/model.ini".
    p.replace(u'\\', u'/');
    return p;
}

std::optional<LoadError> ProjectConfig::ApplyProject(const IniFile& project, const IniFile* overrides,
                                                     ProjectConfig& c)
{
    const Settings s(project, overrides);
    const QString shown = QFileInfo(c.projectPath).fileName();
    if (s.Get("Project", "Format").trimmed() != QLatin1String(kFormat))
        return Error(cause::ProjectFile, error::BadFormat, shown + ": Format");

    struct NameKey {
        const char* key;
        QString* target;
    };
    const NameKey names[] = {
        {"ModelFile", &c.modelPath}, {"RamImage", &c.ramImagePath}, {"CpuImage", &c.cpuImagePath}};
    for (const auto& [key, target] : names) {
        const QString name = NormalisePath(s.Get("Project", key).trimmed());
        if (!IsPlainName(name))
            return Error(cause::ProjectFile, error::BadFormat, shown + ": " + key);
        *target = LocalPath::Join(c.folder, name);
    }

    c.osVersion = s.Get("Calculator", "OSVersion").trimmed();
    // OSVersion may be empty, in which case it is filled from the ROM later; otherwise it is at
    // most 255 printable ASCII characters, 0x20 to 0x7E.
    if (c.osVersion.size() > 255)
        return Error(cause::ProjectFile, error::BadFormat, shown + ": OSVersion");
    for (QChar ch : c.osVersion)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7E)
            return Error(cause::ProjectFile, error::BadFormat, shown + ": OSVersion");

    struct NumberKey {
        const char* section;
        const char* key;
        int* target;
        int defaultValue;
        int max;
    };
    // StopPlayOnError is parsed into this int with max 1, so only 0 and 1 are accepted, and it is
    // then turned into the bool.
    int stopPlayOnError = 1;
    const NumberKey numbers[] = {
        {"Calculator", "BootMs", &c.bootMs, 50, kMaxMs},
        {"Calculator", "ComputeMs", &c.computeMs, 0, kMaxMs},
        {"KeyLog", "StopPlayOnError", &stopPlayOnError, 1, 1},
        {"Addin", "DelayMs", &c.addinDelayMs, 300, kMaxMs},
        {"Engine", "TerminateGraceMs", &c.terminateGraceMs, 2000, kMaxMs},
        {"Engine", "LockWatchdogMs", &c.lockWatchdogMs, 0, kMaxMs},
    };
    for (const auto& n : numbers) {
        const auto value = s.Number(n.section, n.key, n.defaultValue, n.max);
        if (!value)
            return Error(cause::ProjectFile, error::BadFormat, shown + ": " + n.key);
        *n.target = *value;
    }
    c.stopPlayOnError = stopPlayOnError != 0;

    c.faults.clear();
    // Fault keys are merged case-insensitively: a later value replaces an earlier one in place and
    // keeps the first spelling and position. Project FailSave=2 followed by override failsave=0
    // leaves one entry, FailSave=0.
    auto addFaults = [&c](const IniFile& ini) {
        for (const QString& key : ini.KeyNames("Faults")) {
            const QString value = ini.GetString("Faults", key).trimmed();
            auto it = std::find_if(c.faults.begin(), c.faults.end(), [&](const auto& f) {
                return f.first.compare(key, Qt::CaseInsensitive) == 0;
            });
            if (it != c.faults.end())
                it->second = value;
            else
                c.faults.emplace_back(key, value);
        }
    };
    addFaults(project);
    if (overrides)
        addFaults(*overrides);
    return std::nullopt;
}

std::optional<LoadError> ProjectConfig::ApplyModel(const IniFile& model, ProjectConfig& c)
{
    const QString name = NormalisePath(model.GetString("_MemoryROM", "DefaultFile").trimmed());
    if (name.isEmpty())
        return Error(cause::ModelSetup, error::InformationMissing, "[_MemoryROM] DefaultFile");
    // A name ending in a separator, such as "roms/", has an empty file name and is rejected; the
    // ROM path is taken relative to the model file's folder.
    if (!IsPlainName(QFileInfo(name).fileName()))
        return Error(cause::ModelSetup, error::InformationMissing, "[_MemoryROM] DefaultFile");
    c.romPath = LocalPath::Join(QFileInfo(c.modelPath).absolutePath(), name);
    return std::nullopt;
}

std::optional<LoadError> ProjectConfig::ApplyRom(const QByteArray& rom, ProjectConfig& c)
{
    const auto image = rom::Decode(reinterpret_cast<const uint8_t*>(rom.constData()), size_t(rom.size()));
    if (!image)
        return Error(cause::ModelFile, error::BadFormat, QFileInfo(c.romPath).fileName());
    c.romId = image->romId;
    // An OSVersion set in the project wins over the one the ROM reports.
    if (c.osVersion.isEmpty())
        c.osVersion = QString::fromStdString(image->osVersion);
    return std::nullopt;
}

std::variant<ProjectConfig, LoadError> ProjectConfig::Load(const QString& projectFile)
{
    ProjectConfig c;
    c.projectPath = NormalisePath(projectFile);
    const QFileInfo projectInfo(c.projectPath);
    c.folder = projectInfo.absolutePath();
    // A missing or empty path is FileNotFound; an existing path that is not a regular file, or one
    // that does not load, is ReadFailed.
    if (c.projectPath.isEmpty() || !projectInfo.exists())
        return Error(cause::ProjectFile, error::FileNotFound, c.projectPath);
    IniFile project;
    if (!projectInfo.isFile() || !project.Load(c.projectPath))
        return Error(cause::ProjectFile, error::ReadFailed, c.projectPath);

    IniFile overrides;
    const QString overridesPath = qEnvironmentVariable("JORNAPPIF_OVERRIDES");
    // When the variable is set, its file must load; an unset or empty variable means no overrides.
    if (!overridesPath.isEmpty() && !overrides.Load(overridesPath))
        return Error(cause::ProjectFile, error::ReadFailed, overridesPath);
    if (auto e = ApplyProject(project, overridesPath.isEmpty() ? nullptr : &overrides, c))
        return *e;

    if (!QFileInfo::exists(c.modelPath))
        return Error(cause::ModelFile, error::FileNotFound, c.modelPath);
    IniFile model;
    if (!model.Load(c.modelPath))
        return Error(cause::ModelFile, error::ReadFailed, c.modelPath);
    if (auto e = ApplyModel(model, c))
        return *e;

    if (!QFileInfo(c.romPath).isFile())
        return Error(cause::ModelFile, error::FileNotFound, c.romPath);
    QFile rom(c.romPath);
    // The size limit is checked before the file is opened, so a ROM file over 2 MiB is rejected as
    // BadFormat without being read.
    if (rom.size() > kMaxRomFile)
        return Error(cause::ModelFile, error::BadFormat, c.romPath);
    if (!rom.open(QIODevice::ReadOnly))
        return Error(cause::ModelFile, error::ReadFailed, c.romPath);
    const QByteArray bytes = rom.readAll();
    if (auto e = ApplyRom(bytes, c))
        return *e;
    return c;
}

} // namespace jorn
