#pragma once
// Program-wide values of the running program and the routines that read and
// write named settings, per-user options and decimal settings.
#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>

namespace velmora {

// Which write path a save takes and which clock a stamp reads.
enum TSqlType { urStandard, urSql_Server, urAccess };

struct Globals {
    QString CurrentUserID = QStringLiteral("G001");
    QString CurrentUserName;
    bool IsSystemUser = false;
    QString CompanyName;
    QString ServerDate;        // 'yyyy-MM-dd'
    QString ServerTime;        // 'hh:mm'
    QDate ServerDateValue;
    TSqlType CurrentSqlType = urSql_Server;
    QString ComputerID;
    QString ImeName;
    QColor BrowseColor = QColor(0xFE, 0xFA, 0xF1);   // $00F1FAFE
    QColor FocusColor = QColor(0xC7, 0xF7, 0xF8);    // $00F8F7C7
    QColor EditColor = QColor(Qt::white);            // clWindow
    QColor LabelColor = QColor(0xBE, 0xFD, 0xB7);    // $00B7FDBE
    QString LanguageCode = QStringLiteral("GB");
    int ChildFormMaxTop = 90;
    int HelpContextID = 2;
    QString HelpFileName = QStringLiteral("Velmora");
    bool RegionRightsEnabled = false;
    bool StatusRightsEnabled = false;
    bool ShowAgentRooms = false;
    bool AccountingMoneyFormat = false;
    QString InitialStatusID;
    bool PayPromptEnabled = false;
    int PayPromptDays = 0;
    QString TempDir;
    int MainClientHeight = 0;
    int MainClientWidth = 0;
    int ScreenWidthSetting = 0;
    QString ServerName;
    QString DBUser;
    QString DBPassword;
    QString ConnectedServer;
    bool ConnectFailed = false;
    int MenuLockCounters[4] = {0, 0, 0, 0};
    QHash<QString, QString> RoomFieldCaption;       // by column name
    QHash<QString, QString> EmployeeFieldCaption;   // by column name

    Globals();
};

// The one instance of the running program.
Globals &G();
// Back to the initial values (tests, and a new login).
void resetGlobals();

} // namespace velmora
