/*
 * Keeps at most one Qt catalogue installed in the application, owned by a function-local static.
 * Installing always removes the previous catalogue first, and the new one is stored only after Qt
 * accepts it.
 */
#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtDebug>
#include <memory>

namespace {

std::unique_ptr<QTranslator>& Installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool InstallQtTranslation(const QString& language)
{
    // Removing first means a failed load leaves Qt's texts English, not in the previous language.
    RemoveQtTranslation();
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_") + language, folder)) {
        qDebug("InstallQtTranslation: no qtbase_%s in %s", qUtf8Printable(language), qUtf8Printable(folder));
        return false;
    }
    // On failure the local unique_ptr destroys the translator at return, and nothing is recorded.
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    Installed() = std::move(translator);
    return true;
}

void RemoveQtTranslation()
{
    std::unique_ptr<QTranslator>& translator = Installed();
    if (!translator)
        return;
    // Qt is told to drop the translator before it is deleted, so the application never holds a
    // pointer to a destroyed object.
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

bool IsQtTranslationInstalled()
{
    return Installed() != nullptr;
}
