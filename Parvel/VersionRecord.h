#pragma once

// The version record every module of the system carries in place of a version
// resource: one exported C object, rz_version_info, generated at build time from the
// project version (cmake/VersionInfo.cmake). It holds the fixed file information, the
// translation pairs and the strings, each string keyed by the full query path a
// version-resource reader forms ("\StringFileInfo\040904b0\ProductVersion"), so the
// launch utility library answers its version queries from it. Plain C layout, so the
// generated definitions need nothing but this header.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VS_FIXEDFILEINFO {
    uint32_t dwSignature; /* 0xFEEF04BD */
    uint32_t dwStrucVersion;
    uint32_t dwFileVersionMS;
    uint32_t dwFileVersionLS;
    uint32_t dwProductVersionMS;
    uint32_t dwProductVersionLS;
    uint32_t dwFileFlagsMask;
    uint32_t dwFileFlags;
    uint32_t dwFileOS;
    uint32_t dwFileType;
    uint32_t dwFileSubtype;
    uint32_t dwFileDateMS;
    uint32_t dwFileDateLS;
} VS_FIXEDFILEINFO;

typedef struct RzVersionTranslation {
    uint16_t language;
    uint16_t codePage;
} RzVersionTranslation;

typedef struct RzVersionString {
    const char* key; /* "\StringFileInfo\<language><code page>\<name>" */
    const char* value;
} RzVersionString;

typedef struct RzVersionInfo {
    uint32_t magic;         /* RZ_VERSION_MAGIC */
    uint32_t headerSize;    /* sizeof(RzVersionInfo) */
    uint32_t fixedInfoSize; /* sizeof(VS_FIXEDFILEINFO); 0: the record has no fixed part */
    VS_FIXEDFILEINFO fixedInfo;
    uint32_t translationCount;
    const RzVersionTranslation* translations;
    uint32_t stringCount;
    const RzVersionString* strings;
} RzVersionInfo;

#define RZ_VERSION_MAGIC 0x49565A52u /* "RZVI" */
#define RZ_VS_FFI_SIGNATURE 0xFEEF04BDu
#define RZ_VERSION_SYMBOL "rz_version_info"

#ifdef __cplusplus
}

static_assert(sizeof(VS_FIXEDFILEINFO) == 13 * 4, "VS_FIXEDFILEINFO is 13 32-bit fields");
#endif
