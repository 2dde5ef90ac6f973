#pragma once
// The editors of one region row of the register's region query (the opener's
// EditQuery over KQ_REGION_TABLE, edited in place): TRegionEditForm for projects
// and buildings, with their figures and a formatted description kept in
// KQ_REGION_TEXT_TABLE as Qt's HTML. What the region editors share (columns,
// checks, the tree kept in step after a save) is declared here too.
#include "KQBasePopFormUnit.h"
#include "FieldsData.h"
#include "PropertyRequests.h"

#include <QPointer>

class QButtonGroup;
class QFontComboBox;
class QLabel;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

namespace velmora {

class DBEdit;
class TKQTreeView;
class UpdateSql;

// The region columns handed to the opener's query while a region editor is open
// (the opener restores its own list afterwards).
TFieldsDataArray RegionEditFieldsData();
// A region name unique among the children of one parent ("<message>" otherwise).
TCheckData RegionNameCheck(const QString &message);
// The record number unique in the table ("纪录编号重复").
TCheckData RegionRecordCheck();

// What the region editors share: the opener's tree, the mode flags, the show
// (checks and columns handed over, then edit or append) and the save (the name
// trimmed, the type of a new row, the row saved, the tree kept in step).
class TRegionPopForm : public TKQBasePopEditShowForm, public TakesRequest<RegionEditRequest> {
    Q_OBJECT
public:
    QPointer<TKQTreeView> RegionTree;
    bool OpenInAddMode = false;
    bool OpenInEditMode = false;

    DBEdit *DBEditOrder = nullptr; // 序号
    DBEdit *DBEditName = nullptr;  // the region's name

    void takeRequest(const RegionEditRequest &r) override;

protected:
    explicit TRegionPopForm(QWidget *owner);

    // The checks handed to EditQuery at show.
    virtual TCheckDataArray regionChecks() const = 0;
    // REGION_TYPE of a new row.
    virtual QString regionType() const = 0;
    // After the region row was saved (the description of the region editor).
    virtual void afterRegionSaved() {}

    // The region row's columns, its editors laid out `across` in `panel`.
    void describeRegion(const QList<TEditorData> &editors, int across, QWidget *panel);
    void FormShow() override;
    void button_saveClick(QObject *sender) override;
    void focusName();

private:
    void followTree(bool inserted);
};

class TRegionEditForm : public TRegionPopForm {
    Q_OBJECT
public:
    explicit TRegionEditForm(QWidget *owner = nullptr);
    void takeRequest(const RegionEditRequest &r) override;

    bool IsProject = false; // a project ("项目"), else a building ("楼宇")

    QLabel *LabelName = nullptr;
    DBEdit *DBEditHoldArea = nullptr;      // 占地面积
    DBEdit *DBEditBuildHoldArea = nullptr; // 建筑占地面积
    DBEdit *DBEditRoomNumber = nullptr;    // 房产套数
    DBEdit *DBEditCarNumber = nullptr;     // 车位数量
    DBEdit *DBEditPublicArea = nullptr;    // 公摊面积
    DBEdit *DBEditInsideArea = nullptr;    // 套内面积
    DBEdit *DBEditBuildArea = nullptr;     // 建筑面积

    // The description: the opener copies its own pane's document in before showing
    // and back out afterwards.
    QTextEdit *RichEdit1 = nullptr;
    QWidget *ToolBar1 = nullptr;
    QFontComboBox *FontName = nullptr;
    QSpinBox *FontSize = nullptr;
    QToolButton *ColorButton = nullptr;
    QToolButton *BoldButton = nullptr;
    QToolButton *ItalicButton = nullptr;
    QToolButton *UnderlineButton = nullptr;
    QToolButton *LeftAlign = nullptr;
    QToolButton *CenterAlign = nullptr;
    QToolButton *RightAlign = nullptr;

    // The description row of the last saved region (open from the first save on).
    TKQQuery *QyText = nullptr;
    UpdateSql *UpText = nullptr;

    static constexpr int MaxDescriptionLength = 1000;

protected:
    TCheckDataArray regionChecks() const override;
    QString regionType() const override;
    void FormShow() override;
    void afterRegionSaved() override;
    void Button_addClick(QObject *sender) override;
    void button_editClick(QObject *sender) override;

private:
    QWidget *makeToolBar();
    void followEditState();
    void mergeFormat(const QTextCharFormat &format);
    void refreshToolBar();
    void limitDescription();
    void chooseColor();
    // The figures that follow from the typed area: built = public + inside, or public = built − inside.
    void areaTyped(DBEdit *typed);
    bool m_refreshing = false;
    QButtonGroup *m_align = nullptr;
};

} // namespace velmora
