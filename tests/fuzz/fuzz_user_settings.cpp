// Arbitrary bytes as the model profile file, then the settings load: nothing crashes,
// every value read obeys its rule, the program-folder values stay untouched, and what
// was read survives a save and a second load unchanged.
#include "settings/RZ608_Params.h"
#include "SettingsStores.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// Built once, on the first input, through Env. Members are set up in declaration order, so argc
// and argv exist before the QCoreApplication that refers to them, and they stay alive as long as
// it does. The temporary folder is made after the application.
struct Environment {
    Environment()
    {
        // The INI files of both QSettings scopes go into the temporary folder, so a load or save
        // here reads and writes files under it.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("system"));
        // The profile's folder must exist before the first input is written, or every open below
        // would fail and each input would be skipped.
        QDir().mkpath(dir.filePath("user/QELVO"));
        SetCurrentProfileName("Lumbra");
        // Each input is written to this file, the one named after the profile set just above.
        profilePath = dir.filePath("user/QELVO/Lumbra.ini");
    }
    int argc = 1;
    char name[16] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    QString profilePath;
    // Counts the inputs written so far. Each write moves the file's time that many seconds ahead,
    // so the times keep rising even for inputs of equal size within one second.
    qint64 writes = 0;
};

Environment& Env()
{
    // A function-local static is built on first use and kept for the whole process, so the
    // application and folder are set up once, not for each input.
    static Environment environment;
    return environment;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The cast to unsigned lets one comparison reject negatives: -1 becomes 4294967295, which is above
// every high bound used here.
bool InRange(int32_t value, uint32_t low, uint32_t high)
{
    return uint32_t(value) >= low && uint32_t(value) <= high;
}

// Aborts on any loaded value outside its allowed range. A colour with any bit set above its low 24
// bits also aborts.
void CheckRules(const CRZ608_SaveParams& p)
{
    Check(InRange(p.m_nCaptureLCDBitmapSize, 1, 10));
    Check(InRange(p.m_nPauseAutoReleaseTime, 20, 1200));
    Check(InRange(p.m_nPlayingInterval, 0, 10));
    Check(InRange(p.m_nLCDSkinSize, 0, 4));
    Check(InRange(p.m_nKeySkinSize, 0, 1));
    Check(InRange(p.m_nPasteSpecial, 0, 1));
    Check(InRange(p.m_nExpressionConversionLanguage, 0, 100));
    Check(InRange(p.m_nJpegCompressPercentage, 1, 100));
    for (COLORREF c :
         {p.m_crNormalKey, p.m_crCurrentKey, p.m_crNextKey, p.m_crEditBackStop, p.m_crEditBackPlay,
          p.m_crEditBackRecord, p.m_crEditBackStep, p.m_crEditBackPause, p.m_crEditBackReleaseWait,
          p.m_crEditBackPauseStep, p.m_crOprtBackStop, p.m_crOprtBackPlay, p.m_crOprtBackRecord,
          p.m_crOprtBackStep, p.m_crOprtBackPause, p.m_crOprtBackReleaseWait, p.m_crOprtBackPauseStep})
        Check(c <= 0xFFFFFF);
    // Values of the program-folder profile are never read from the model profile.
    const CRZ608_SaveParams defaults;
    Check(p.m_nMajor == defaults.m_nMajor && p.m_nMinor == defaults.m_nMinor);
    Check(p.m_strModelName == defaults.m_strModelName && p.m_nUpdateCheck == defaults.m_nUpdateCheck);
}

// Compares every field the round trip must keep. The program-folder values, which CheckRules
// already holds to their defaults, are left out.
bool SameSettings(const CRZ608_SaveParams& a, const CRZ608_SaveParams& b)
{
    return a.m_nCaptureLCDOutsideLine == b.m_nCaptureLCDOutsideLine &&
           a.m_nCaptureLCDBitmapSize == b.m_nCaptureLCDBitmapSize &&
           a.m_nDisplayCurrentKey == b.m_nDisplayCurrentKey && a.m_nDisplayNextKey == b.m_nDisplayNextKey &&
           a.m_nPauseAutoRelease == b.m_nPauseAutoRelease &&
           a.m_nPauseAutoReleaseTime == b.m_nPauseAutoReleaseTime &&
           a.m_nPlayingInterval == b.m_nPlayingInterval && a.m_nLCDSkinSize == b.m_nLCDSkinSize &&
           a.m_nKeySkinSize == b.m_nKeySkinSize && a.m_nPasteSpecial == b.m_nPasteSpecial &&
           a.m_nExpressionConversionLanguage == b.m_nExpressionConversionLanguage &&
           a.m_nJpegCompressPercentage == b.m_nJpegCompressPercentage && a.m_nUseRomVer == b.m_nUseRomVer &&
           a.m_crNormalKey == b.m_crNormalKey && a.m_crCurrentKey == b.m_crCurrentKey &&
           a.m_crNextKey == b.m_crNextKey && a.m_crEditBackStop == b.m_crEditBackStop &&
           a.m_crEditBackPlay == b.m_crEditBackPlay && a.m_crEditBackRecord == b.m_crEditBackRecord &&
           a.m_crEditBackStep == b.m_crEditBackStep && a.m_crEditBackPause == b.m_crEditBackPause &&
           a.m_crEditBackReleaseWait == b.m_crEditBackReleaseWait &&
           a.m_crEditBackPauseStep == b.m_crEditBackPauseStep && a.m_crOprtBackStop == b.m_crOprtBackStop &&
           a.m_crOprtBackPlay == b.m_crOprtBackPlay && a.m_crOprtBackRecord == b.m_crOprtBackRecord &&
           a.m_crOprtBackStep == b.m_crOprtBackStep && a.m_crOprtBackPause == b.m_crOprtBackPause &&
           a.m_crOprtBackReleaseWait == b.m_crOprtBackReleaseWait &&
           a.m_crOprtBackPauseStep == b.m_crOprtBackPauseStep &&
           a.m_strKeyTopNamePrefix == b.m_strKeyTopNamePrefix &&
           a.m_strKeyTopNameSuffix == b.m_strKeyTopNameSuffix &&
           a.m_strProjectFileName == b.m_strProjectFileName;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Environment& env = Env();
    {
        QFile file(env.profilePath);
        // An input whose file cannot be opened is skipped, not counted as a failure.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
        // Flushing comes before the time is set, because bytes written after setFileTime would
        // change the modification time again.
        file.flush();
        // QSettings re-reads a cached file only when its size or time changed.
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(++env.writes),
                         QFileDevice::FileModificationTime);
    }

    // A fresh object for each input, so nothing from an earlier input can reach what is checked.
    CRZ608_SaveParams first;
    first.Load();
    CheckRules(first);

    // The save syncs the file to disk, which costs many times the rest of a run; one input
    // in sixteen, picked by size so that a run is reproducible, is enough for the round
    // trip.
    if (size % 16 != 0)
        return 0;
    // Save must succeed, and a second object loading afterwards must read exactly what the first
    // one held.
    Check(first.Save());
    CRZ608_SaveParams second;
    second.Load();
    Check(SameSettings(first, second));
    return 0;
}
