#pragma once
// The administrator's window of users and rights: users, program rights per
// user with the implied browse right, project rights and room-status rights,
// the switches of the two narrower rights, the user list printout, and the
// removal of deleted users' rows when the window closes.
#include "KQDFormUnit.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QToolButton;

namespace velmora {

class DataSource;
class Dataset;
class DatasetTableModel;
class DBComboBox;
class DBEdit;
class TKQQuery;
class TKQPageControl;
class TKQTreeView;
class UpdateSql;

// Setting (protected value) holding the initial password of new users.
inline const QString kInitialPasswordValue = QStringLiteral("VelmoraInitialPassword");
inline const QString kDefaultInitialPassword = QStringLiteral("953");
QString InitialUserPassword();

// Tables whose rows belong to a user: emptied of users that no longer exist.
QStringList UserCleanupTables();
// Runs the clean-up, each statement's failure ignored.
void CleanUpDeletedUsers();

// A list work window of the kit: Query (the users), DS and the tool bar come
// from TKQDForm; the tool bar works on the dataset of the page shown.
class TUserForm : public TKQDForm {
    Q_OBJECT
public:
    explicit TUserForm(QWidget *owner = nullptr);
    ~TUserForm() override;

    TKQPageControl *PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4;

    // Users (Query, UpdateSQL1 and DS of the base).
    QTableView *DBGrid1;
    DBEdit *DBEdit1;        // USE_ID
    DBEdit *DBEdit2;        // USE_NAME
    DBComboBox *DBComboBox1; // STOP_RIGHT
    DBEdit *DBEdit3;        // NOTE

    // User rights.
    QListWidget *ListBox1;  // user names
    QComboBox *ComboBox1;   // groups
    QListWidget *ListBox2;  // programs of the group
    QFrame *Panel2;         // the boxes
    QCheckBox *CB1, *CB2, *CB3, *CB4, *CB5, *CB6;
    QPushButton *Button_All, *Button_Invert;

    // Project rights.
    TKQTreeView *TreeView1;
    QLineEdit *Edit1;       // node name
    TKQQuery *QyRight;
    UpdateSql *UpdateSQL2;
    DataSource *DataSource2;
    QTableView *DBGrid2;
    DBEdit *DBEditName2;    // USE_NAME (picker)
    QToolButton *PickButton2;
    DBEdit *DBEditId2;      // USE_ID
    DBEdit *DBEditNote2;
    QCheckBox *CheckBox1;   // "启用房产项目权限"

    // Room-status rights.
    TKQTreeView *TreeView2;
    QLineEdit *Edit2;
    TKQQuery *QyStatusRight;
    UpdateSql *UpdateSQL3;
    DataSource *DataSource3;
    QTableView *DBGrid3;
    DBEdit *DBEditName3;
    QToolButton *PickButton3;
    DBEdit *DBEditId3;
    DBEdit *DBEditNote3;
    QCheckBox *CheckBox2;   // "启用房屋状态权限"

    // The dataset the tool bar works on (by page).
    TKQQuery *currentQuery() const;


    // User-rights page.
    void ComboBox1Change();
    void ListBox1Click();
    void ListBox2Click();
    void Button_AllClick();
    void Button_InvertClick();
    QString rememberedUser() const { return m_userId; }

    // Rights pages: the user picker of the row being edited (fromSelect: the
    // typed text narrows the list and one match is taken at once).
    void pickUser(bool statusPage, bool fromSelect);

protected:
    void FormShow() override;
    void FormClose(TCloseAction &action) override;
    void FollowState() override;
    void button_addClick(QObject *sender) override;
    void button_editClick(QObject *sender) override;
    void button_deleteClick(QObject *sender) override;
    void button_saveClick(QObject *sender) override;
    void button_cancelClick(QObject *sender) override;

private:
    QWidget *buildUsersPage();
    QWidget *buildRightsPage();
    QWidget *buildNodeRightsPage(bool statusPage);
    void pageChanged(int index);
    void loadNodeRights(bool statusPage);
    void fillTree(bool statusPage);
    void reloadUserList();
    void checkSelection();
    void clearBoxes();
    void loadBoxes();
    void boxToggled(QCheckBox *box, bool checked);
    int rightKind(QCheckBox *box) const;

    int m_lastPage = 0;
    bool m_treeFilled[2] = {false, false};
    bool m_fillingTree = false;
    QString m_nodeId[2];
    // User-rights page state.
    QStringList m_userIds;
    QList<int> m_composeIds;
    QList<int> m_programIds;
    QList<QStringList> m_programFlags; // per program: the flags of CB1..CB5 columns
    QString m_userId;
    int m_composeId = -1;
    int m_programId = -1;
    bool m_userClicked = false;
    bool m_programClicked = false;
    bool m_loading = false;
    bool m_adding = false;
    QStringList m_adminIds;
};

} // namespace velmora
