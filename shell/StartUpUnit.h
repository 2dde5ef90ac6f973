#pragma once
// The program's start-up sequence: connection settings, splash window, data
// module, then the main stage (main window, login or first-run setup, message
// loop). Every way in which start-up can end is decided here.
#include <QString>
#include <functional>

namespace velmora {

class TShowForm;
class TDM;

inline const QString kApplicationTitle = QStringLiteral("VandrelTessaly");
// Said when the data module has connected and no main stage is installed.
inline const QString kMsgNoMainWindow = QStringLiteral("数据库已经连接，程序的主窗口尚未建立，程序结束");

struct StartupContext {
    TShowForm *splash;   // still shown; the main stage frees it after waitUntilShownLongEnough()
    TDM *dataModule;
};

// What runs once the data module has connected; returns the exit code.
using MainStage = std::function<int(StartupContext &)>;
void setMainStage(MainStage stage);

enum class StartupEnd { SettingsFailed, ConnectFailed, Finished };
struct StartupResult {
    StartupEnd end;
    int exitCode;
};

// Runs the whole sequence on the user-interface thread.
StartupResult runStartup();

} // namespace velmora
