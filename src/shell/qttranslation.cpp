/*
 * Loads Qt's Simplified Chinese base translation from Qt's installed translations folder and
 * installs it on the application.
 */
#include "shell/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool QtTranslation::install(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return true;
    // The translator is freed here when loading or installing failed.
    delete translator;
    return false;
}
