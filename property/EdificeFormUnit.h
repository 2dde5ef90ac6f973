#pragma once
// The property register: the region tree on the left and, by the mode chosen at
// the bottom, the project figures and description, the room grid or the
// reminders on the right. Rooms are added and edited by the room entry form on
// the register's own room dataset, so the register's insert and before-post
// rules run whichever window saves a room row.
#include "KQDFormUnit.h"
#include "FieldsData.h"
#include "RegisterContext.h"
#include "WindowKinds.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>

class QFrame;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QTextEdit;
class QToolButton;
class QTreeWidgetItem;

namespace velmora {

class Dataset;
class Field;
class SqlQuery;
class TFindFormDialog;
struct TCellCanvas;
struct TGridDrawState;
class TKQ3DLabel;
class TKQNDBGrid;
class TKQQuery;
class TKQTreeView;
class TEdificeAwakePane;
class TSelectEmployeeForm;
class TSelectRegionForm;
class TSelectRegionRoomForm;
class UpdateSql;


// The window kinds the register opens through the window registry.
inline const QString kEditRoomFormKind = kinds::EditRoom;
inline const QString kSetRoomFieldFormKind = kinds::SetRoomField;
inline const QString kRegionEditFormKind = kinds::RegionEdit;
inline const QString kEditFloorFormKind = kinds::EditFloor;

class TEdificeForm : public TKQDForm {
    Q_OBJECT
public:
    explicit TEdificeForm(QWidget *owner = nullptr);
    ~TEdificeForm() override;

    using Mode = TRegisterMode;
    using enum TRegisterMode;

    // ---- controls
    TKQTreeView *KQTreeView = nullptr;
    QRadioButton *RadioButton1 = nullptr; // 显示编辑房产项目资料
    QRadioButton *RadioButton2 = nullptr; // 显示编辑房屋和客户资料
    QRadioButton *RadioButton4 = nullptr; // 显示编辑事务提醒资料
    QFrame *Panel2 = nullptr;             // the condition strip
    TKQ3DLabel *KQ3DLabel1 = nullptr;
    QStackedWidget *Panes = nullptr;
    QFrame *PanelAllProjects = nullptr;   // figures of all projects
    QFrame *PanelRegion = nullptr;        // figures and description of one region
    QFrame *PanelRooms = nullptr;
    QFrame *PanelAwake = nullptr;
    QLabel *LabelAllTitle = nullptr;
    QLabel *LabelRegionTitle = nullptr;
    QList<QLabel *> AllFigures;           // EDIFICE_NUMBER and the seven figures
    QList<QLabel *> RegionFigures;        // the seven figures
    QTextEdit *RegionEditor = nullptr;    // the description, read only
    TKQNDBGrid *DBGrid1 = nullptr;        // rooms
    TKQNDBGrid *DBGrid3 = nullptr;        // reminders
    QToolButton *PertainButton = nullptr; // 附属房产设施
    QToolButton *ImportButton = nullptr;  // 批量导入: rooms from a spreadsheet

    // ---- datasets (Query, UpdateSQL1 and DS come from the base)
    UpdateSql *UpRoomStatus = nullptr;
    TKQQuery *QyEdifice = nullptr;
    UpdateSql *UPEdifice = nullptr;
    TKQQuery *QyRegion = nullptr;
    TKQQuery *QyText = nullptr;
    TKQQuery *QyStatusColor = nullptr;
    UpdateSql *UPStatusColor = nullptr;
    TKQQuery *QyRoomModel = nullptr;
    TKQQuery *QyFieldName = nullptr;
    UpdateSql *UPFieldName = nullptr;
    TKQQuery *QyInto = nullptr;
    TKQQuery *QyAwake = nullptr;
    TFindFormDialog *FindFormDialog = nullptr; // 房产资料
    TEdificeAwakePane *AwakePane = nullptr;    // the reminders mode

    // ---- shared pickers: made on first use, kept, freed with the register
    TSelectRegionForm *RegionPicker();
    TSelectEmployeeForm *EmployeePicker();
    TSelectRegionRoomForm *RegionRoomPicker();

    // ---- state read by the windows it opens and by tests
    Mode mode() const { return m_mode; }
    // What the register's satellites work with.
    TRegisterContext Context();
    QTreeWidgetItem *CurrentNode() const { return m_node; }
    QString CurrentRegionID() const { return m_regionId; }
    QString CurrentRegionName() const { return m_regionName; }
    QString CurrentHouseOrderID() const { return m_houseOrderId; }
    QString CurrentHouseAddress() const { return m_houseAddress; }
    QString StatusCondition() const { return m_statusCondition; }
    QString RoomFindCaption() const { return m_roomFindCaption; }
    QString RoomOrderClause() const { return m_orderClause; }
    QStringList SortCaptions() const { return m_sortCaptions; }
    QStringList SortFields() const { return m_sortFields; }
    QString InitialStatusName() const { return m_initialStatusName; }
    TFieldsDataRef RoomColumns() const { return m_roomColumns; }
    QString AwakeCondition() const { return m_awakeCondition; }
    // Set by the reminder pane: reloads the reminder grid after a search.
    std::function<void()> OnAwakeSearch;
    // While on, deleting a room through Query deletes its dependent rows without
    // the single delete's refusals (the batch delete checked the room first).
    bool SkipDeleteChecks = false;
    int MoneyDecimals = 2;
    QString MoneyRoundMode;
    int PriceDecimals = 2;
    QString PriceRoundMode;

    // ---- the parts of the window
    void SetMode(Mode mode);
    void LoadRegionPanel(bool force);
    void RefreshProjectSummary();
    void LoadRegionText();
    void ShowProjectSummary();
    void ShowRegionFigures();
    void BuildRoomColumns();
    void ArrangeRoomFieldOrder();
    void BuildEdificeRoomQuery();
    void ReadInitialStatus();
    // The room entry form through the registry: add, edit or look (neither).
    void OpenRoomForm(bool addMode, bool editMode);
    // Moves the current room to the region chosen in the region picker.
    void Button_OtherClick(QObject *sender);
    // Narrows the room grid by the search dialog's conditions.
    void button_findClick(QObject *sender);
    // The attached rooms or facilities of the current room; their total is written back.
    void PertainButtonClick(QObject *sender);
    // The insert rules of QyEdifice for a child of the current region.
    void setRegionInsertRules();
    // Projects are limited by the user's project rights.
    bool regionRightsApply() const;

protected:
    void FormShow() override;
    void FollowState() override;
    // Activation: the register's help topic.
    bool event(QEvent *e) override;
    // The condition strip keeps its text whole as its width changes.
    bool eventFilter(QObject *watched, QEvent *e) override;
    void button_addClick(QObject *sender) override;
    void button_editClick(QObject *sender) override;
    void button_cancelClick(QObject *sender) override;
    // 删除F7: a region in the projects mode, else the active query's row.
    void button_deleteClick(QObject *sender) override;

private:
    // The search condition shown in the strip, which grows to show it whole.
    void ShowFindCaption(const QString &caption);
    void fitFindStrip();
    void buildDatasets();
    void buildLayout();
    void setUpStatusRights();
    void KQTreeViewExpanding(QTreeWidgetItem *node);
    void KQTreeViewChange(QTreeWidgetItem *node);
    void QueryAfterInsert();
    void QueryBeforePost(Dataset *ds);
    void QueryCalcFields();
    void QyEdificeAfterInsert();
    void DBGrid1ApplyCellAttr(Field *field, TCellCanvas &canvas, const TGridDrawState &state);
    // The colour of a room status (invalid: none), read from the status table once for
    // each status while the table stays as it is.
    QColor statusColour(const QVariant &status);
    void addRegion();
    void editRegion();
    void openRegionEditor(const QString &kind, bool addMode, bool flag);
    void restoreRegionDescriptors();
    void figures(SqlQuery *q, const QList<QLabel *> &labels, bool withCount);
    void updateRoomButtons();
    void rebuildRoomFields();

    Mode m_mode = ProjectsMode;
    QTreeWidgetItem *m_node = nullptr;
    QString m_regionId;
    QString m_regionName;
    QString m_houseOrderId;
    QString m_houseAddress;
    QString m_statusCondition;
    QString m_roomCondition;    // search condition of the rooms (starts as the status condition)
    QString m_roomFindCaption;
    QString m_awakeFindCaption;
    QString m_awakeCondition;   // search condition of the reminders
    QString m_orderClause;
    QString m_roomStatement;    // the room statement without its order
    QString m_roomLoadedFor;    // region for which the room grid was last loaded
    QHash<QString, QColor> m_statusColours; // by status, while the status table is unchanged
    QList<QMetaObject::Connection> m_statusWatch; // what clears it, dropped before the members go
    bool m_roomLoaded = false;
    // The fields QueryCalcFields reads and writes, found once for each open of the rooms.
    Field *m_calcRoomAdd = nullptr, *m_calcHouseAdd = nullptr, *m_calcRoomId = nullptr;
    QStringList m_sortCaptions;
    QStringList m_sortFields;
    QString m_initialStatusName;
    TFieldsDataRef m_roomColumns;
    TFieldsDataRef m_regionColumns;
    bool m_loading = false;
    bool m_firstSelection = true;
    QPointer<TSelectRegionForm> m_regionPicker;
    QPointer<TSelectEmployeeForm> m_employeePicker;
    QPointer<TSelectRegionRoomForm> m_regionRoomPicker;
    TRegisterPaneParts m_paneParts;
};

} // namespace velmora
