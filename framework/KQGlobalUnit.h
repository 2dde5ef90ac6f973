#pragma once
// Program-wide values of the running program and the routines that read and
// write named settings, per-user options and decimal settings.
#include "RoomFieldSettings.h"
#include "ColorCodec.h"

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
    QColor BrowseColor = QColor(bgrColor(0x00F1FAFE));
    QColor FocusColor = QColor(bgrColor(0x00F8F7C7));
    QColor EditColor = QColor(Qt::white);            // clWindow
    QColor LabelColor = QColor(bgrColor(0x00B7FDBE));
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

// Names of the settings in use.
inline const QString kYes = QStringLiteral("是");
inline const QString kNo = QStringLiteral("否");
inline const QString kRegionRightsSetting = QStringLiteral("房产项目管理");      // SYS_ID_TABLE
inline const QString kStatusRightsSetting = QStringLiteral("房屋状态管理");      // SYS_ID_TABLE
inline const QString kEmployeeNumberSetting = QStringLiteral("员工编号");        // SYS_ID_TABLE
inline const QString kAccountingMoneySetting = QStringLiteral("会计格式金额");   // SYS_ID_TABLE
inline const QString kShowAgentRoomsSetting = QStringLiteral("显示代理房产资料"); // SYS_ID_TABLE
inline const QString kWholePagePrintSetting = QStringLiteral("整页打印");        // SYS_ID_TABLE
inline const QString kMoneyAccrualSetting = QStringLiteral("KQMoneyAccrual");    // SYS_ID_TABLE
inline const QString kStartReminderSetting = QStringLiteral("启动事务提醒");     // SYS_AWAKE_TABLE
inline const QString kMoneyDecimalForm = QStringLiteral("房产销售管理");         // KQ_DECIMAL_TABLE
inline const QString kPriceDecimalForm = QStringLiteral("房产销售单价");         // KQ_DECIMAL_TABLE
inline const QString kRootRegionID = QStringLiteral("G001");

// Every statement below runs on the main database with its values bound. The read
// routines give their defaults for a missing row and let database errors pass on;
// the write routines show their message on failure and never raise.

// System-wide named settings (SYS_ID_TABLE): the value, '' when there is none.
QString ReadIdValue(const QString &nameId);
bool ReadIdFlag(const QString &nameId); // the value is "是"
// Updates the row or adds it; "参数保存过程发生错误" and false on failure.
bool WriteIdValue(const QString &nameId, const QString &value);

// Per-user options (SYS_AWAKE_TABLE).
bool ReadAwakeFlag(const QString &userId, const QString &nameId);
bool WriteAwakeFlag(const QString &userId, const QString &nameId, const QString &value);

// The user's payment-plan prompt (SYS_PAY_DATE_PROMPT_TABLE); off and 0 days without a row.
struct PayDatePrompt {
    bool Enabled = false;
    int Days = 0;
};
PayDatePrompt ReadPayDatePrompt(const QString &userId);
// "设置保存过程发生错误" and false on failure.
bool WritePayDatePrompt(const QString &userId, bool enabled, int days);

// Decimal places and rounding mode of a kind of amount (KQ_DECIMAL_TABLE);
// 1 place and "四舍五入" without a row.
struct DecimalSetting {
    int Decimals = 1;
    QString RoundMode = QStringLiteral("四舍五入");
};
DecimalSetting ReadDecimalSetting(const QString &formName);
// The setting as kept after its first read, for windows to take when they open:
// read again once ForgetDecimalSettings was called (the decimal settings window
// saved) or when the main database is another one.
DecimalSetting KeptDecimalSetting(const QString &formName);
void ForgetDecimalSettings();

// ServerDate ('yyyy-MM-dd'), ServerTime ('hh:mm') and ServerDateValue from the
// database server's clock (the workstation's when not on the server dialect, or
// when the server gives nothing).
void ReadServerDateTime();
// The server clock of database `db` as 'yyyy-MM-dd hh:mm:ss' (the text the server
// gives, unchecked). While a ServerClockMemo lives the clock is read once per
// database and later reads are that time advanced by the time elapsed here: for a
// run that stamps many rows in a row.
QString ServerNowText(const QString &db);
class ServerClockMemo {
public:
    ServerClockMemo();
    ~ServerClockMemo();
    ServerClockMemo(const ServerClockMemo &) = delete;
    ServerClockMemo &operator=(const ServerClockMemo &) = delete;
};
// The date and user name of audit stamps (creator and date on insert, editor and
// date on edit): the server date read now, or the workstation's date where the
// server's is not known; the current user, or one blank without one (the columns
// take no empty text).
QDate StampDate();
QString StampUserName();

// SQL conditions selecting a region (or department) with everything below it:
// " SUBSTR([Alias.]REGION_RECORD_ID,1,3*Levels) = 'id'" (leading blank, no AND);
// '' for no levels. The id is written as a literal with its quotes doubled.
QString BuildRegionPrefixCondition(const QString &regionId, int levels, const QString &alias = QString());
QString BuildRegionCondition(const QString &regionId, const QString &alias = QString()); // levels from the id's length
QString BuildCompanyCondition(const QString &companyId, int levels, const QString &alias = QString());

// Names and keys built from the region tree (KQ_REGION_TABLE) and the departments
// (SYS_COMPANY_TABLE). A broken tree (a region that is its own ancestor) ends the walk.
QString GetRootRegionID(const QString &regionId);    // the top-level project; '' for the root or none
QString MakeRegionFullName(const QString &regionId); // names of all ancestors, then its own
struct TUserRights;
// A window limits its regions to the user's projects: project rights are on, and the
// user is neither a system user nor holds the window's manage right.
bool ProjectRightsApply(const TUserRights &rights);
// The condition that keeps the rows whose project (`projectColumn`: a project's id, or an
// expression giving one) is granted to the user bound at `userParam` (":NAME" or "?").
QString ProjectRightsCondition(const QString &projectColumn, const QString &userParam);
// The project of a region id column: a project's id is the first three characters of its regions' ids.
QString ProjectOfRegion(const QString &regionColumn);
QString MakeHouseAddress(const QString &regionId);   // names from the project down; CompanyName for the root
QString MakeHouseOrderID(const QString &regionId);   // ORDER_IDs from the project down, 3 digits each
// While one lives, MakeHouseAddress and MakeHouseOrderID read each region once: for
// a run that saves many rooms while no region can be renamed or moved.
class HouseKeyMemo {
public:
    HouseKeyMemo();
    ~HouseKeyMemo();
    HouseKeyMemo(const HouseKeyMemo &) = delete;
    HouseKeyMemo &operator=(const HouseKeyMemo &) = delete;
};
QString GetRoomAddress(const QString &roomRecordId); // HOUSE_ADD + ROOM_ID of the room; '' when none
QString MakeDeptFullName(const QString &companyId);  // department names below the company, joined


// Values of the settings key; "注册表打开错误" when the key cannot be opened,
// and then nothing changes.
bool WriteRegString(const QString &name, const QString &value);
QString ReadRegString(const QString &name); // '' when missing
// Sets Value only when the stored text is an integer (the main window colour).
void ReadRegIntString(const QString &name, QString &value);

} // namespace velmora
