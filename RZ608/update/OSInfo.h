#pragma once

// What the update check tells the service about the operating system: the name text
// "Windows NT" and the version the program's version source reports (10.0 on this
// platform; the build number stays 0), as the service has always been told.
#include <QString>
#include <cstdint>

class COSInfo {
public:
    // Reads the version source once.
    COSInfo();

    // The name, then " <major>" for one number or more, ".<minor>" for two or more and
    // ".<build>" for three.
    QString GetOSText(int numbers) const;
    // The user's language as an ISO 639-1 code ("en", "fr").
    static QString GetLanguageCode();

    QString m_strName = QStringLiteral("Windows NT");
    uint32_t m_nMajor = 0;
    uint32_t m_nMinor = 0;
    uint32_t m_nBuild = 0;
    uint32_t m_nPlatformId = 0;
};

// The one instance, made on first use.
const COSInfo& TheOSInfo();
