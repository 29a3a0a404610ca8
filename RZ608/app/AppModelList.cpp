// The model list "ModelData.ini" and the choice of the model at start-up.
#include "IniFile.h"
#include "LocalPath.h"
#include "app/RZ608App.h"
#include "messages/CpxMessageBox.h"
#include "models/CalcModelDlg.h"

#include <QFileInfo>

namespace {

// Texts of the list are read as into a buffer of 256 characters.
constexpr int kTextBuffer = 256;
// What a section without ABSMark hands to the engine.
constexpr int kDefaultABSMark = 0x01;

// Shown when the model list has no first section, cannot be read, or has a section without Path or
// DllName or with an outside Path.
constexpr int kMessageModelList = 20;
// Shown when neither the chosen model nor the first base model has its file installed.
constexpr int kMessageWrongDll = 62;

// A model folder must stay below the program folder: the program loads and copies from
// it. A list may come from a system that separates folders with backslashes; one there
// counts as a separator here too, so such a list never leads out either.
bool IsModelFolderSafe(const QString& path)
{
    // Works on a copy, so the caller's path keeps its backslashes: "a\..\.." is judged as
    // "a/../..".
    return LocalPath::StaysInside(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

bool LoadList(const QString& path, IniFile& ini)
{
    // A missing file counts as a failed load, so callers need no existence check of their own.
    return QFileInfo::exists(path) && ini.Load(path);
}

QString Cut(const QString& text)
{
    // Keeps one character less than the buffer: a 300-character section name comes back as its
    // first 255.
    return text.left(kTextBuffer - 1);
}

} // namespace

// A saved name equal to the product title marks a first run with no current model. Otherwise the
// versions decide: installed 2.1 over saved 2.0 gives ModeUpgrade, while 2.0 over 2.0 or 1.9 over
// 2.0 gives ModeChange. The unsigned casts make a negative stored number compare as a large one.
int CRZ608App::CheckModelChoiceMode(QString& currentModel) const
{
    const CRZ608_SaveParams& saved = m_Params.m_SaveParams;
    const CRZ608_ConstParams& installed = m_Params.m_ConstParams;
    if (saved.m_strModelName == QLatin1String(kRZ608ProductTitle)) {
        currentModel.clear();
        return CCalcModelDlg::ModeFirstRun;
    }
    currentModel = saved.m_strModelName;
    const uint32_t installedMajor = uint32_t(installed.m_nMajor);
    const uint32_t savedMajor = uint32_t(saved.m_nMajor);
    const bool newer =
        installedMajor > savedMajor ||
        (installedMajor == savedMajor && uint32_t(installed.m_nMinor) > uint32_t(saved.m_nMinor));
    return newer ? CCalcModelDlg::ModeUpgrade : CCalcModelDlg::ModeChange;
}

// Returns true only for two or more sections. With no list path or no file it returns before
// touching firstSection, so the caller's preset value survives.
bool CRZ608App::GetFirstModelSection(QString& firstSection) const
{
    QString path;
    if (!GetModelListPath(path) || !QFileInfo::exists(path))
        return false;
    IniFile ini;
    // An unreadable list has no sections to offer.
    const QStringList sections = ini.Load(path) ? ini.SectionNames() : QStringList();
    firstSection = sections.isEmpty() ? QString() : Cut(sections.front());
    return sections.size() >= 2;
}

// All or nothing: one section without Path or DllName, or with a Path leading out, rejects the
// whole list. Entries gather in a local vector, so a rejected list leaves the caller's list as it
// was. A good list is appended to what the caller's list already holds.
bool CRZ608App::ReadModelList(std::vector<CalcModelEntry>& list, QString& listPath) const
{
    IniFile ini;
    if (!GetModelListPath(listPath) || !LoadList(listPath, ini))
        return false;
    const QStringList sections = ini.SectionNames();
    if (sections.isEmpty())
        return false;
    std::vector<CalcModelEntry> entries;
    for (const QString& section : sections) {
        CalcModelEntry entry;
        entry.strName = Cut(section);
        entry.nBaseMODEL = ini.GetInt(section, QStringLiteral("BaseMODEL"), 0);
        entry.strPath = ini.GetString(section, QStringLiteral("Path"), {}, kTextBuffer);
        entry.nABSMark = ini.GetInt(section, QStringLiteral("ABSMark"), kDefaultABSMark);
        entry.strDllName = ini.GetString(section, QStringLiteral("DllName"), {}, kTextBuffer);
        entry.nUserROM = ini.GetInt(section, QStringLiteral("userROM"), 0);
        if (entry.strPath.isEmpty() || entry.strDllName.isEmpty() || !IsModelFolderSafe(entry.strPath))
            return false;
        entries.push_back(std::move(entry));
    }
    list.insert(list.end(), entries.begin(), entries.end());
    return true;
}

bool CRZ608App::FindBaseModel(QString& name, QString& path) const
{
    std::vector<CalcModelEntry> list;
    QString listPath;
    if (!ReadModelList(list, listPath))
        return false;
    for (const CalcModelEntry& entry : list) {
        // Only the value 1 marks a base model, and the first such entry wins.
        if (entry.nBaseMODEL == 1) {
            name = entry.strName;
            path = entry.strPath;
            return true;
        }
    }
    return false;
}

void CRZ608App::TakeModel(const CalcModelEntry& entry)
{
    m_strModelName = entry.strName;
    m_strModelFolder = entry.strPath;
    m_strDataModelFolder = entry.strPath;
    // Only the low byte is kept: 0x1FF becomes 0xFF.
    m_nABSMark = uint8_t(entry.nABSMark & 0xFF);
    m_strDllName = entry.strDllName;
    m_nUserROM = entry.nUserROM;
    SetAppName(entry.strPath);
}

// Unlike TakeModel, this leaves the data folder, mark, DLL name and app name as they were.
void CRZ608App::SetModel(const QString& name, const QString& folder)
{
    m_strModelName = name;
    m_strModelFolder = folder;
}

bool CRZ608App::SaveModelName(const QString& name)
{
    m_Params.m_SaveParams.m_strModelName = name;
    return SaveAppProfile();
}

bool CRZ608App::SaveAppProfile()
{
    const bool saved = m_Params.m_SaveParams.SaveAppProfile(m_strProgramFolder);
    // A failed save is remembered, so ExitInstance writes the program-folder profile again.
    m_bAppProfileUnsaved = !saved;
    return saved;
}

// An empty choice names no file.
bool CRZ608App::ModelFileExists(const CalcModelEntry& entry) const
{
    QString path;
    return !entry.strDllName.isEmpty() && GetInstalledModelFilePath(entry.strPath, entry.strDllName, path) &&
           QFileInfo(path).isFile();
}

bool CRZ608App::ChooseModelAtStartUp()
{
    CalcModelEntry choice;
    // If nothing below fills the choice, its empty DllName makes ModelFileExists fail, which leads
    // to the base model.
    choice.nABSMark = 0;

    QString current;
    const int mode = CheckModelChoiceMode(current);
    // ModeChange never asks and keeps the saved model name.
    const bool askable = mode == CCalcModelDlg::ModeFirstRun || mode == CCalcModelDlg::ModeUpgrade;
    bool severalSections = false;
    if (askable) {
        QString first = current;
        severalSections = GetFirstModelSection(first);
        if (first.isEmpty()) {
            CpxMessageBox::ShowMessage(kMessageModelList);
            return false;
        }
        // With a single section, that section is the model, whatever name was saved.
        if (!severalSections)
            current = first;
    }

    std::vector<CalcModelEntry> list;
    QString listPath;
    if (!ReadModelList(list, listPath)) {
        CpxMessageBox::ShowMessage(kMessageModelList);
        return false;
    }
    m_bSeveralModels = list.size() >= 2;

    if (askable && severalSections) {
        CCalcModelDlg dialog(list, listPath, mode, current, &m_Params);
        const int answer = RunModelDialog(dialog);
        // A cancelled dialog leaves the choice empty, so the base model is taken.
        if (answer == IDOK) {
            choice = dialog.Result();
            SaveModelName(choice.strName);
        }
    } else {
        for (const CalcModelEntry& entry : list) {
            // A saved name missing from the list also leaves the choice empty.
            if (entry.strName == current) {
                choice = entry;
                SaveModelName(choice.strName);
                break;
            }
        }
    }

    if (!ModelFileExists(choice)) {
        const CalcModelEntry* base = nullptr;
        for (const CalcModelEntry& entry : list) {
            if (entry.nBaseMODEL == 1) {
                base = &entry;
                break;
            }
        }
        if (!base || !ModelFileExists(*base)) {
            CpxMessageBox::ShowMessage(kMessageWrongDll);
            return false;
        }
        choice = *base;
        SaveModelName(choice.strName);
    }
    TakeModel(choice);

    // The version is recorded only once a model has been taken; an earlier return leaves it
    // unchanged, so the next start is asked again.
    if (askable) {
        m_Params.m_SaveParams.m_nMajor = m_Params.m_ConstParams.m_nMajor;
        m_Params.m_SaveParams.m_nMinor = m_Params.m_ConstParams.m_nMinor;
    }
    return true;
}
