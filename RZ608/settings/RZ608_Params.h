// settings/: the installation values and user settings, and the values of the private settings files. It
// includes its own headers and those of base/ (RZ608/Layers.cmake); outside RZ608/ it builds on common/ and
// platform/.

#pragma once

// Every configurable value of the main program. CRZ608_ConstParams holds the installation
// values (read only, from the installation-values file named after the program folder);
// CRZ608_SaveParams holds the user settings (the model profile, plus four values of the
// program-folder profile). Names, sections, defaults and the rules applied when a value
// is read live in one table in RZ608_Params.cpp.
//
// Integers are 32-bit and compared as unsigned numbers: a stored -1 is above every bound.
// The members' defaults come from that table too (the constructors apply it).
#include "WinTypes.h"

#include <QString>
#include <cstdint>

// The product title: the installation key's name when the program folder has none, and
// the ModelName default that marks a first run.
inline constexpr const char* kRZ608ProductTitle = "Tavrin for Lumbra";

class CRZ608_ConstParams {
public:
    // Every member at its default from the settings table.
    CRZ608_ConstParams();
    virtual ~CRZ608_ConstParams() = default;

    // Reads Host of group "Update", then Major, Minor and ExpressionConversionLanguage of
    // group "Version" and, only when that group opens, the four flags of "ForDebug".
    // Missing values leave their members as they are.
    void ReadRegistry(const QString& programFolder);
    // Reads Rom of "<model folder>/Version"; when missing, Rom keeps its value.
    void ReadRomVersion(const QString& programFolder, const QString& modelFolder);
    // "MM.mm.0000.0000" from Major and Minor; always true.
    bool GetVersionText(QString& text) const;

    int32_t m_nMajor = 0;
    int32_t m_nMinor = 0;
    int32_t m_nRom = 0;
    int32_t m_nLogFlagRead = 0;
    int32_t m_nLogFlagWrite = 0;
    int32_t m_nLogFlagTarget = 0;
    int32_t m_nExpressionConversionLanguage = 0;
    int32_t m_nModeFlag = 0;
    // The update service's host as the installation names it ("host" or "host:port");
    // empty: no update check is ever sent. Checked where it is used (ParseUpdateHost).
    QString m_strUpdateHost;
};

class CRZ608_SaveParams {
public:
    // Every member at its default from the settings table.
    CRZ608_SaveParams();
    virtual ~CRZ608_SaveParams() = default;

    // The model profile (CurrentProfileName()): every setting but the four of the
    // program-folder profile, each out-of-range value replaced by its default.
    void Load();
    // Writes what Load reads. Every write is attempted; true only when all succeeded and
    // the file was written. Before Load has run it writes nothing and is false, so that
    // an early exit never puts defaults over the user's settings.
    bool Save();

    // Major, Minor, ModelName and UpdateCheck of the profile named after the program
    // folder; the save, like Save, only after the load and true only when all succeeded.
    void LoadAppProfile(const QString& programFolder);
    bool SaveAppProfile(const QString& programFolder);

    bool IsLoaded() const { return m_bLoaded; }
    bool IsAppProfileLoaded() const { return m_bAppProfileLoaded; }

    int32_t m_nCaptureLCDOutsideLine = 0;
    int32_t m_nCaptureLCDBitmapSize = 0;
    int32_t m_nDisplayCurrentKey = 0;
    int32_t m_nDisplayNextKey = 0;
    int32_t m_nPauseAutoRelease = 0;
    int32_t m_nPauseAutoReleaseTime = 0; // in steps of 0.5 s
    int32_t m_nPlayingInterval = 0;
    int32_t m_nLCDSkinSize = 0;
    int32_t m_nKeySkinSize = 0;
    int32_t m_nPasteSpecial = 0;
    int32_t m_nExpressionConversionLanguage = 0;
    int32_t m_nJpegCompressPercentage = 0;
    int32_t m_nUseRomVer = 0; // 0: the user's emulator data was never prepared
    int32_t m_nMajor = 0;
    int32_t m_nMinor = 0;
    COLORREF m_crNormalKey = 0;
    COLORREF m_crCurrentKey = 0;
    COLORREF m_crNextKey = 0;
    COLORREF m_crEditBackStop = 0;
    COLORREF m_crEditBackPlay = 0;
    COLORREF m_crEditBackRecord = 0;
    COLORREF m_crEditBackStep = 0;
    COLORREF m_crEditBackPause = 0;
    COLORREF m_crEditBackReleaseWait = 0;
    COLORREF m_crEditBackPauseStep = 0;
    COLORREF m_crOprtBackStop = 0;
    COLORREF m_crOprtBackPlay = 0;
    COLORREF m_crOprtBackRecord = 0;
    COLORREF m_crOprtBackStep = 0;
    COLORREF m_crOprtBackPause = 0;
    COLORREF m_crOprtBackReleaseWait = 0;
    COLORREF m_crOprtBackPauseStep = 0;
    QString m_strKeyTopNamePrefix;
    QString m_strKeyTopNameSuffix;
    QString m_strProjectFileName;
    QString m_strModelName;
    int32_t m_nUpdateCheck = 0;

private:
    bool m_bLoaded = false;
    bool m_bAppProfileLoaded = false;
};

class CRZ608_Params {
public:
    CRZ608_Params() = default;
    virtual ~CRZ608_Params() = default;

    bool Save() { return m_SaveParams.Save(); }

    // The installed ROM is newer than the one the user's emulator data was prepared with.
    bool IsRomUpdateNeeded() const;
    void SetRomVersionUsed();
    // A user language of 0 means "the installed default".
    void ApplyDefaultLanguage();

    CRZ608_ConstParams m_ConstParams;
    CRZ608_SaveParams m_SaveParams;
};
