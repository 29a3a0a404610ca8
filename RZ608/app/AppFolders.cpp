// Every folder and file name the program forms, and the copies that fill the user's
// folders from the installed ones.
#include "FileDialogs.h"
#include "Parvel.h"
#include "ProgramFolder.h"
#include "app/RZ608App.h"
#include "WildcardMatch.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <filesystem>
#include <string_view>
#include <utility>

namespace {

constexpr char kModelList[] = "ModelData.ini";
constexpr char kEmulatorData[] = "EmulatorData";
constexpr char kSDCard[] = "SDCard";
constexpr char kMakerFolder[] = "QELVO";
constexpr char kBackupFolder[] = "T2W7R4E1";
constexpr char kUserROMInit[] = "INIT/Qelvo2UserROMInit.mem";
constexpr char kUserROM[] = "Qelvo2UserROM.mem";
// The two memory images `FillUserFolders` deletes when replacing, and the names `RamImageNames`
// lists.
constexpr const char* kRAMImages[] = {"Qelvo2RAM.mem", "Qelvo2RAMCPU.mem"};
constexpr char kInitImages[] = "INIT/*.mem";
// The first version whose user data lives in this product's own folders.
constexpr int32_t kFirstOwnDataVersion = 520;

// The earlier product generation kept each model's data under another folder name. A
// key is compared with the start of the application name, so the longer key goes first.
struct PredecessorRow {
    const char* key;
    const char* folder;
};
constexpr PredecessorRow kPredecessors[] = {
    {"LumbraPlus", "LumbraPlus_G1"}, {"Lumbra", "Lumbra_G1"}, {"Orvik", "Orvik_G1"},
    {"Sendal", "Sendal_G1"},         {"Tarrow", "Tarrow_G1"},
};

// The base of the user's application data (~/.local/share style); not created here.
QString BaseFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString ModelPrefix(const QString& modelFolder)
{
    // An empty model folder puts the file straight in the program folder, so "" plus
    // `ModelData.ini` is the same as `GetModelListPath`.
    return modelFolder.isEmpty() ? QString() : modelFolder + QLatin1Char('/');
}

bool Copy(const QString& dst, const QString& src, bool keep)
{
    // Destination first; both paths are passed as UTF-8.
    return CheckAndCopyFile(dst.toUtf8().constData(), src.toUtf8().constData(), "*.*", true, keep);
}

} // namespace

bool CRZ608App::GetProgramDirectory(QString& folder) const
{
    // Every installed path rests on this; names are appended to the folder with no separator added
    // here.
    folder = ProgramFolder();
    return !folder.isEmpty();
}

bool CRZ608App::GetModelListPath(QString& path) const
{
    if (!GetProgramDirectory(path))
        return false;
    path += QLatin1String(kModelList);
    return true;
}

bool CRZ608App::GetInstalledModelFilePath(const QString& modelFolder, const QString& fileName,
                                          QString& path) const
{
    if (!GetProgramDirectory(path))
        return false;
    path += ModelPrefix(modelFolder) + fileName;
    return true;
}

bool CRZ608App::GetInstalledEmulatorDataFolder(const QString& modelFolder, QString& folder) const
{
    return GetInstalledModelFilePath(modelFolder, QLatin1String(kEmulatorData), folder);
}

bool CRZ608App::GetInstalledSDCardFolder(QString& folder) const
{
    if (!GetProgramDirectory(folder))
        return false;
    folder += QLatin1String(kSDCard);
    return true;
}

bool CRZ608App::GetUserEmulatorDataFolder(QString& folder) const
{
    const QString base = BaseFolder();
    if (base.isEmpty())
        return false;
    // Formed as base, maker folder, application name, then the data folder. It fails only when the
    // standard location is empty and creates nothing.
    folder = base + '/' + kMakerFolder + '/' + m_strAppName + '/' + kEmulatorData;
    return true;
}

bool CRZ608App::GetBackupFolder(QString& folder) const
{
    if (!GetUserEmulatorDataFolder(folder))
        return false;
    // Ends in a slash, unlike the other folders, so file names can follow directly.
    folder += QLatin1Char('/') + QLatin1String(kBackupFolder) + QLatin1Char('/');
    return true;
}

bool CRZ608App::GetSDCardFolder(QString& folder) const
{
    folder = UserDocumentsFolder();
    // The only folder made here; false when there is no documents folder or it cannot be created.
    return !folder.isEmpty() && QDir().mkpath(folder);
}

QString CRZ608App::PredecessorFolderName(const QString& appName)
{
    for (const PredecessorRow& row : kPredecessors) {
        const QLatin1String key(row.key);
        // Case-insensitive prefix match; the first matching row wins. No match gives an empty
        // name, and `GetPredecessorDataFolder` then fails.
        if (appName.startsWith(key, Qt::CaseInsensitive))
            return QLatin1String(row.folder);
    }
    return {};
}

bool CRZ608App::GetPredecessorDataFolder(QString& folder) const
{
    const QString base = BaseFolder();
    const QString predecessor = PredecessorFolderName(m_strAppName);
    if (base.isEmpty() || predecessor.isEmpty())
        return false;
    folder = base + '/' + kMakerFolder + '/' + predecessor + '/' + kEmulatorData;
    return true;
}

bool CRZ608App::CopyUserROMImage(const QString& userEmulatorData) const
{
    const QString target = userEmulatorData + '/' + kUserROM;
    // An existing user ROM is never replaced; false both when it exists and when the copy fails.
    if (FileExists(target))
        return false;
    return QFile::copy(userEmulatorData + '/' + kUserROMInit, target);
}

bool CRZ608App::FileExists(const QString& pathOrPattern)
{
    namespace fs = std::filesystem;
    const QByteArray utf8 = pathOrPattern.toUtf8();
    const fs::path path(utf8.constData());
    const std::string last = path.filename().string();
    std::error_code ec;
    // "dir/" has an empty last name and is tested through `exists`. Otherwise `symlink_status`
    // counts a link as present even when its target is gone.
    if (!HasWildcard(last))
        return !last.empty() ? fs::exists(fs::symlink_status(path, ec)) : fs::exists(path, ec);

    // With a wildcard only the parent folder is scanned. An error, such as a missing folder, ends
    // the scan with false.
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (WildcardMatch(last, it->path().filename().string()))
            return true;
    }
    return false;
}

bool CRZ608App::FillUserFolders(bool keep, QString* failedFolder)
{
    QString userData, installedData, userSDCard, installedSDCard;
    if (!GetUserEmulatorDataFolder(userData) ||
        !GetInstalledEmulatorDataFolder(m_strDataModelFolder, installedData) ||
        !GetSDCardFolder(userSDCard) || !GetInstalledSDCardFolder(installedSDCard))
        return false;
    // User data first, then the SD card; the first failed copy stops the fill and names its user
    // folder.
    for (const auto& [user, installed] :
         {std::pair{userData, installedData}, std::pair{userSDCard, installedSDCard}}) {
        if (!Copy(user, installed, keep)) {
            if (failedFolder)
                *failedFolder = user;
            return false;
        }
    }
    if (!keep) {
        // The old memory does not fit the new ROM: the calculator starts cleared.
        m_Params.SetRomVersionUsed();
        // Failed removals are ignored; a missing image already means a cleared calculator.
        for (const char* image : kRAMImages)
            QFile::remove(userData + '/' + image);
    }
    return true;
}

QStringList CRZ608App::RamImageNames()
{
    QStringList names;
    for (const char* image : kRAMImages)
        names.append(QLatin1String(image));
    return names;
}

bool CRZ608App::CopyPredecessorData()
{
    QString predecessorData, userData;
    if (!GetPredecessorDataFolder(predecessorData) || !GetUserEmulatorDataFolder(userData))
        return false;
    // The same folder needs no copy, but the version below is still recorded.
    if (predecessorData != userData) {
        if (!Copy(userData, predecessorData, false))
            return false;
        CopyUserROMImage(userData);
    }
    // Marks the user data as this product's own from now on.
    m_Params.m_SaveParams.m_nUseRomVer = kFirstOwnDataVersion;
    return true;
}

bool CRZ608App::SelectInstalledDataModel()
{
    QString installedData;
    if (!GetInstalledEmulatorDataFolder(m_strDataModelFolder, installedData))
        return false;
    // Installed initial images mean the model's own data is used; otherwise the base model's path
    // from `FindBaseModel` replaces it.
    if (FileExists(installedData + '/' + kInitImages))
        return true;
    QString baseName, basePath;
    if (!FindBaseModel(baseName, basePath))
        return false;
    m_strDataModelFolder = basePath;
    return true;
}
