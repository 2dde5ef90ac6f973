#include "StartUpUnit.h"
#include "DMUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "SetServerLinkFormUnit.h"
#include "ShowFormUnit.h"

#include <QApplication>
#include <memory>

namespace velmora {
namespace {

MainStage g_mainStage;

int endWithoutMainWindow(StartupContext &ctx)
{
    ctx.splash->waitUntilShownLongEnough();
    delete ctx.splash;
    ctx.splash = nullptr;
    ShowPromptMsg(kMsgNoMainWindow);
    return 0;
}

} // namespace

void setMainStage(MainStage stage) { g_mainStage = std::move(stage); }

StartupResult runStartup()
{
    if (!ReadConnectionSettings())
        return {StartupEnd::SettingsFailed, 0};

    auto splash = std::make_unique<TShowForm>();
    splash->show();
    splash->waitUntilOnScreen();
    splash->repaint();
    QCoreApplication::processEvents();

    // The title names the program to the desktop (its taskbar entry and class);
    // it is not set as the display name, which Qt would append to every caption.
    QApplication::setApplicationName(kApplicationTitle);

    auto dataModule = std::make_unique<TDM>();
    if (G().ConnectFailed)
        return {StartupEnd::ConnectFailed, 0};

    StartupContext ctx{splash.release(), dataModule.get()};
    const int code = g_mainStage ? g_mainStage(ctx) : endWithoutMainWindow(ctx);
    delete ctx.splash;
    return {StartupEnd::Finished, code};
}

} // namespace velmora
