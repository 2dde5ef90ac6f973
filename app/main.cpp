#include "ErrorMapUnit.h"
#include "MoneyText.h"
#include "MainFormUnit.h"
#include "SelectDateUnit.h"
#include "Settings.h"
#include "SetServerLinkFormUnit.h"
#include "StartUpUnit.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    // Exceptions that reach the event loop end in the Chinese message of the error handler.
    velmora::VelmoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VandrelTessaly"));
    QApplication::setOrganizationName(QStringLiteral("VEZADAZIVI"));

    // Standard buttons and dialogs in Chinese, like the rest of the program.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    QStringList args = app.arguments();
    if (args.removeAll(QStringLiteral("--seed-local")) > 0 && velmora::Settings::readString(velmora::kServerNameValue).isEmpty())
        velmora::Settings::writeString(velmora::kServerNameValue, QStringLiteral("(local)"));
    // The date dialog of the money and date routines opens the date picker.
    velmora::SetDatePickerHook([](QDate start) { return velmora::ShowDateForm(start); });

    velmora::InstallMainWindowStage();
    return velmora::runStartup().exitCode;
}
