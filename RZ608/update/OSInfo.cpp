/*
 * Fills the operating-system description once from the version source; TheOSInfo holds the single
 * instance.
 */
#include "OSInfo.h"

#include "OsVersion.h"
#include "UserLocale.h"

COSInfo::COSInfo()
{
    // A missing version, or a platform other than NT, leaves major, minor and platform id at 0.
    if (const auto version = OsVersionSource::Current().Version();
        version && version->platformId == VER_PLATFORM_WIN32_NT) {
        m_nMajor = version->major;
        m_nMinor = version->minor;
        m_nPlatformId = version->platformId;
    }
}

QString COSInfo::GetOSText(int numbers) const
{
    QString text = m_strName;
    // For example, with version 10.0, GetOSText(2) gives "Windows NT 10.0" and GetOSText(0) gives
    // the name alone.
    if (numbers >= 1)
        text += QStringLiteral(" %1").arg(m_nMajor);
    if (numbers >= 2)
        text += QStringLiteral(".%1").arg(m_nMinor);
    if (numbers >= 3)
        text += QStringLiteral(".%1").arg(m_nBuild);
    return text;
}

QString COSInfo::GetLanguageCode()
{
    return UserLanguageCode();
}

const COSInfo& TheOSInfo()
{
    // A function-local static, made at the first call.
    static const COSInfo info;
    return info;
}
