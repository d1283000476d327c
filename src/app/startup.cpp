// Application set-up before the first window.
#include "startup.h"

#include "destroyedwindows.h"
#include "runtime/appid.h"
#include "runtime/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace corvessa {

void SetUpApplication() {
    QApplication::setApplicationName(ApplicationTitle());
    CloseWindowsDestroyedByOthers();
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
    // Qt's standard texts (the text boxes' context menus, the message box buttons) in Italian,
    // whatever the system's language: the whole program speaks Italian.
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace corvessa
