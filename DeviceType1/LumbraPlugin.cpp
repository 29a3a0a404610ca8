#include "LumbraPlugin.h"

#include "BitmapResources.h"
#include "ControlId.h"
#include "CpxDebugLog.h"
#include "DialogTemplates.h"
#include "LCDControl.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <cstdio>
#include <dlfcn.h>

// The skin's compiled resources. Registering them here, outside any namespace (the
// macro declares the registration function where it is used), also makes the linker
// keep them when this code comes from a static library.
static bool RegisterLumbraSkin()
{
    Q_INIT_RESOURCE(lumbra_skin);
    return true;
}

static void UnregisterLumbraSkin()
{
    Q_CLEANUP_RESOURCE(lumbra_skin);
}

namespace Lumbra {
namespace {

QString SkinPath(uint32_t id)
{
    return QStringLiteral(":/lumbra/skin/%1.png").arg(id);
}

bool LoadSkinBitmap(uint32_t id, QPixmap* out)
{
    const QString path = SkinPath(id);
    if (!QFile::exists(path))
        return false;
    // QPixmap::load keeps decoded pictures in the pixmap cache, which makes rebuilding
    // the key pad at another size cheap. The cached copies are pixel data of their own.
    return out->load(path, "PNG");
}

bool SkinBitmapSize(uint32_t id, QSize* out)
{
    // The picture's header is enough; the bars read all five sizes at creation.
    QImageReader reader(SkinPath(id), "PNG");
    *out = reader.size();
    return out->isValid();
}

bool BuildTemplate(uint32_t templateId, QWidget* content)
{
    if (templateId == kKeyPadTemplateId)
        return true; // the key buttons are made at run time
    if (templateId == kLCDTemplateId) {
        auto* control = new CLCDControl(content);
        SetControlId(control, int(kLCDCtrlId));
        const LCDRect& rect = kLCDRects[0];
        control->setGeometry(rect.x, rect.y, rect.width, rect.height);
        return true;
    }
    return false;
}

// Joins the resource chain when the library is loaded and leaves it when it is unloaded,
// in place of an extension library's start-up. A constructor cannot fail the load, so
// it records the outcome for the version export.
class ResourceChainMembership {
public:
    ResourceChainMembership()
    {
        RegisterLumbraSkin();
        m_bitmapToken = BitmapResources::RegisterProvider(&LoadSkinBitmap, &SkinBitmapSize);
        m_templateToken = DialogTemplates::RegisterBuilder(&BuildTemplate);
        m_joined =
            m_bitmapToken != 0 && m_templateToken != 0 && QFile::exists(SkinPath(kKeyPadBackgroundIds[0]));
    }
    ~ResourceChainMembership()
    {
        DialogTemplates::UnregisterBuilder(m_templateToken);
        BitmapResources::UnregisterProvider(m_bitmapToken);
        UnregisterLumbraSkin();
    }
    bool Joined() const { return m_joined; }

private:
    uint32_t m_bitmapToken = 0;
    uint32_t m_templateToken = 0;
    bool m_joined = false;
};

ResourceChainMembership g_membership;

FreeLCDState g_freeLCD;

// Set on the application object, which outlives this library: a reloaded library must
// not register the fonts a second time.
constexpr char kKeyFontsRegisteredProperty[] = "lumbraKeyFontsRegistered";

} // namespace

bool IsResourceChainJoined()
{
    return g_membership.Joined();
}

CpxDebugLog& PluginDebugLog()
{
    static CpxDebugLog log(LOGTARGET_DEBUGGER, kDebugLogFileName, 0, 0, true);
    return log;
}

FreeLCDState& FreeLCD()
{
    return g_freeLCD;
}

void ResetFreeLCDForTest()
{
    g_freeLCD = FreeLCDState();
}

QIcon LoadPluginIcon(uint32_t id)
{
    QIcon icon;
    for (int size : kIconSizes) {
        QPixmap picture;
        if (picture.load(QStringLiteral(":/lumbra/icons/%1-%2.png").arg(id).arg(size), "PNG"))
            icon.addPixmap(picture);
    }
    return icon;
}

QString PluginFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&PluginFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

void RegisterKeyFonts()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(app) || app->property(kKeyFontsRegisteredProperty).toBool())
        return;
    app->setProperty(kKeyFontsRegisteredProperty, true);
    const QString folder = PluginFolder();
    for (const char* file : kKeyFontFiles) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(file);
        if (QFontDatabase::addApplicationFont(path) < 0)
            std::fprintf(stderr, "Lumbra: key-top font %s could not be registered\n", qPrintable(path));
    }
}

} // namespace Lumbra
