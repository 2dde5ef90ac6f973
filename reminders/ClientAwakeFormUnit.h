#pragma once
// The reminder list of every project by fixed date ranges (due, today, tomorrow,
// yesterday, this, next and last week and month, all) chosen in a tree, with the
// search, the reminder editor, verify, the related room card, printing and the
// user's start-up option. At start-up it opens on the active reminders of the
// range the user chose. Its tree, search and print are those of its description.
#include "TreeListForm.h"
#include "FieldsData.h"
#include "WindowRequests.h"

#include <QDate>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidgetItem;

namespace velmora {

class TKQNDBGrid;
class TKQTreeView;
class TSelectEmployeeForm;
class TSelectRegionNameRootForm;
class TSelectRegionRoomForm;

// The user's start-up reminder option: one check box and "确定", which stores it.
class TSetAwakeAutoIDForm : public TKQForm {
    Q_OBJECT
public:
    explicit TSetAwakeAutoIDForm(QWidget *owner = nullptr);

    QCheckBox *CheckBox1 = nullptr;
    QPushButton *Button1 = nullptr;

public slots:
    void reject() override; // Esc is "确定"

protected:
    void showEvent(QShowEvent *e) override;

private:
    void okClick();
};

class TClientAwakeForm : public TTreeListForm, public TakesRequest<ReminderListRequest> {
    Q_OBJECT
public:
    explicit TClientAwakeForm(QWidget *owner = nullptr);
    ~TClientAwakeForm() override;

    TKQTreeView *KQTreeView1 = nullptr;
    QLabel *Label1 = nullptr;          // the search condition
    TKQNDBGrid *KQNDBGrid1 = nullptr;
    QPushButton *SpeedButton1 = nullptr; // 相关房产和客户资料
    TKQQuery *QyFieldName = nullptr;   // the room field layout, for the room card
    TKQQuery *QyRoom = nullptr;        // the rooms' addresses
    TKQQuery *QyRegion = nullptr;      // the projects' names

    int StartNodeIndex = 0;
    bool StartupMode = false;
    RoundingRule Money;
    RoundingRule Price;
    // The date the ranges are counted from (the workstation's date unless set).
    QDate Today;

    void takeRequest(const ReminderListRequest &request) override;
    // The reminders of range `node` under the search condition and the project rights.
    void LoadAwakeRange(int node);
    int currentNode() const;

    TSelectEmployeeForm *EmployeePicker();
    TSelectRegionRoomForm *RegionRoomPicker();

protected:
    void FormShow() override;
    void button_addClick(QObject *sender) override;
    void button_editClick(QObject *sender) override;
    void button_deleteClick(QObject *sender) override;
    void button_checkClick(QObject *sender) override;
    bool runSearch() override;
    void showSearchCaption(const QString &caption) override;
    void readRows() override { LoadAwakeRange(currentNode()); }

private:
    void makePlaceLookups();
    void makeLayout();
    void openEditor(bool addMode, bool editMode);
    void findPopup(QString &value, QString &id, const QString &fieldName);
    void relatedRoomClick();
    void otherClick();
    QDate today() const;

    TFieldsDataRef m_fields;
    QPointer<TSelectEmployeeForm> m_employeePicker;
    QPointer<TSelectRegionRoomForm> m_regionRoomPicker;
    QPointer<TSelectRegionNameRootForm> m_regionRootPicker;
    bool m_showing = false;
};

} // namespace velmora
