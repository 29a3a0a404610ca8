/*
 * Searches the program folder, or one model subfolder, for shared-library candidates and binds the
 * first one that OpenProgramModule accepts. Binding keeps the create and delete entry points and
 * the plug-in's folder. CreateDevice and DeleteDevice only forward to those entry points, so they
 * do nothing until a LoadDevice succeeds. Forget clears the binding before each attempt and on
 * destruction. No module handle is closed here.
 */
#include "mainframe/DeviceFactory.h"

#include "LocalPath.h"
#include "ProgramFolder.h"
#include "ProgramModule.h"
#include "RZDevice.h"
#include "WildcardMatch.h"
#include "base/AppDebugLog.h"

#include <QFileInfo>
#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kAcceptedMajorVersion = 1;
constexpr char kMajorVersionExport[] = "GetMajorVersion";
constexpr char kMinorVersionExport[] = "GetMinorVersion";
constexpr char kCreateExport[] = "CreateCRZDevice";
constexpr char kDeleteExport[] = "DeleteCRZDevice";

// The names of the searched folder's files that match the pattern, in name order.
std::vector<std::string> Candidates(const QString& folder, const char* pattern)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code overloads, a missing or unreadable folder gives no names instead of
    // throwing. An error while advancing stops the scan and keeps the names found so far.
    for (fs::directory_iterator it(fs::path(folder.toUtf8().constData()), ec), end; !ec && it != end;
         it.increment(ec)) {
        // This separate error code makes an entry whose type cannot be read count as not a regular
        // file, so it is skipped without ending the scan.
        std::error_code typeError;
        std::string name = it->path().filename().string();
        if (it->is_regular_file(typeError) && WildcardMatch(pattern, name.c_str()))
            names.push_back(std::move(name));
    }
    // Directory order is unspecified; sorting makes the first match repeatable, for example "a.so"
    // is tried before "b.so".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

CDeviceFactory::CDeviceFactory() = default;

CDeviceFactory::~CDeviceFactory()
{
    Forget();
}

void CDeviceFactory::Forget()
{
    m_pfnCreateCRZDevice = nullptr;
    m_pfnDeleteCRZDevice = nullptr;
    m_strPluginFolder.clear();
}

QString CDeviceFactory::GetPluginFolder() const
{
    return m_strPluginFolder;
}

bool CDeviceFactory::FindDevice(const QString& modelFolder)
{
    const QString programFolder = ProgramFolder();
    if (programFolder.isEmpty() || !LocalPath::StaysInside(modelFolder))
        return false;
    // For model folder "m" the search covers the "m" subfolder, and a candidate "x.so" is loaded
    // as "m/x.so". An empty model folder searches the program folder itself.
    const QString prefix = modelFolder.isEmpty() ? QString() : modelFolder + QLatin1Char('/');
    for (const std::string& name : Candidates(programFolder + prefix, "*.so")) {
        const QByteArray relative = (prefix + QString::fromStdString(name)).toUtf8();
        if (LoadDevice(relative.constData())) {
            AppLog(LOGFLAG_FRAME, "Skin dll [%s]\n", relative.constData());
            return true;
        }
    }
    return false;
}

bool CDeviceFactory::LoadDevice(const char* relativePath)
{
    // Clearing first means a refused candidate never leaves an earlier plug-in's entry points
    // bound.
    Forget();
    // The version and the four exports are checked before anything of the candidate is
    // called; the minor version is only required, never compared.
    void* module = OpenProgramModule(relativePath, kMajorVersionExport, kAcceptedMajorVersion, nullptr,
                                     {kMinorVersionExport, kCreateExport, kDeleteExport});
    if (!module)
        return false;
    // The plug-in folder is the absolute directory holding the loaded file, not the model folder
    // as given.
    m_strPluginFolder = QFileInfo(ProgramFolder() + QString::fromUtf8(relativePath)).absolutePath();
    m_pfnCreateCRZDevice = reinterpret_cast<CreateFunction>(::dlsym(module, kCreateExport));
    m_pfnDeleteCRZDevice = reinterpret_cast<DeleteFunction>(::dlsym(module, kDeleteExport));
    return true;
}

CRZDevice* CDeviceFactory::CreateDevice(uint32_t writeFlags, uint32_t readFlags, uint32_t targets)
{
    if (!m_pfnCreateCRZDevice)
        return nullptr;
    CRZDevice* device = m_pfnCreateCRZDevice();
    // The debug-log values go only to an object the plug-in actually made.
    if (device)
        device->SetDebugLog(writeFlags, readFlags, targets);
    return device;
}

void CDeviceFactory::DeleteDevice(CRZDevice* device)
{
    // A null device, or no bound plug-in, is ignored.
    if (m_pfnDeleteCRZDevice && device)
        m_pfnDeleteCRZDevice(device);
}
