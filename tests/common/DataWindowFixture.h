#pragma once
// What the tests of data windows share: a scratch database of the program's
// whole schema on either backend, users and their rights, and the steps a user
// takes in a window (keys, typing into a named control, choosing an item of a
// named combo, clicking a row, a tab or a button, answering the next box).
// Window tests act through these controls, never by writing fields.
#include "TestSupport.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "PasswordHash.h"
#include "SchemaUnit.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QTest>
#include <QVariantHash>
#include <functional>

class QAbstractItemView;
class QTreeWidget;

namespace velmora {
struct PrintRequest;
}

namespace velmora::test {

// ---- database ----

// A scratch database of the whole schema under the main database name.
class WindowDb : public ScratchDb {
public:
    explicit WindowDb(Backend backend);
};

// A user row with a hashed password; `admin` is SYS_USER, `active` STOP_RIGHT.
void addUser(const QString &db, const QString &id, const QString &name, const QString &password, bool admin,
             bool active = true);

// The rights of one program held by one user; unnamed rights are "否".
struct Grant {
    bool add = false, edit = false, remove = false, browse = false, print = false, verify = false, currency = false;
};
// A rights row of a user in one program. The user row is made (without a usable
// password) when missing.
void grant(const QString &db, const QString &userId, int compose, int program, const Grant &rights);
inline void grant(const QString &db, const QString &userId, int compose, int program, bool browse = true)
{
    grant(db, userId, compose, program, Grant{.browse = browse});
}

// The program's globals of a logged-in user, read from the user row.
void logIn(const QString &db, const QString &userId);

int countRows(const QString &db, const QString &sql, const QVariantList &params = {});

// The values of one row by column name, in the order given.
using RowValues = QList<QPair<QString, QVariant>>;
// `base` with the values of `more`, which replace those of the same columns.
RowValues merged(RowValues base, const RowValues &more);
// The values of a hash by column, in column name order.
RowValues rowValues(const QVariantHash &columns);
RowValues rowValues(const QHash<QString, QString> &columns);
// Inserts one row into `table` of `db`: the columns given (a null QVariant stores
// NULL), the schema's defaults for the others, and for a NOT NULL column without a
// default that is not given, the empty value of its type ("", 0, 2000-01-01).
void addRow(const QString &db, const QString &table, const RowValues &values);
inline void addRow(const QString &table, const RowValues &values)
{
    addRow(QString::fromLatin1(kMainDatabaseName), table, values);
}
// What a window test starts with: no message, no dialog script, the globals of no user.
void startWindowTest();

// Rows of the register's tables in the main database (brought in by name where used),
// all through addRow.
namespace registerRows {
// A region row; an empty type leaves REGION_TYPE to the schema.
void addRegion(const QString &id, const QString &prior, const QString &name, int order, const QString &type);
// A project under the register's root (G001), and a building under a project.
void addProject(const QString &id, const QString &name, int order = 1);
void addBuilding(const QString &id, const QString &project, const QString &name, int order = 1);
// A room row, with the house address and order key of its region, and any more columns
// (which replace those).
void addRoom(const QString &id, const QString &region, const QString &roomId, const QString &status,
             const RowValues &more = {});
// A room row of only the columns given: its ids, its number (none when empty) and
// `more`, without the address of its region.
void addBareRoom(const QString &id, const QString &region, const QString &roomId, const RowValues &more = {});
// Project 东区 (001) with building 一号楼 (001001) and its room O1 (101), sold to 王五 by the
// building area: 100 square metres at 1000, 100000 in all, nothing received; `more` replaces
// any of the room's columns.
void addProjectWithSoldRoom(const RowValues &more = {});
// A plan line of a room's buyer (KQ_CLIENT_OUGHT_MONEY_TABLE), with any more columns.
void addPlanLine(const QString &id, const QString &room, const RowValues &more = {});
// A receipt of a room's buyer (KQ_ROOM_PAY_MONEY_TABLE) of a kind (PAY_TYPE), with any more columns.
void addReceipt(const QString &id, const QString &room, const QString &kind, const RowValues &more = {});
// A room status (KQ_ROOM_STATUS_TABLE): its id, name and kind (STATUS_TYPE), with any more columns.
void addRoomStatus(const QString &id, const QString &name, const QString &kind, const RowValues &more = {});
// A room field setting (SYS_ROOM_FIELD_TABLE): the column, its caption, type, find type and order,
// with any more columns.
void addRoomField(const QString &field, const QString &caption, const QString &type, const QString &findType, int order,
                  const RowValues &more = {});
} // namespace registerRows

// ---- steps a user takes ----

// The named control of a window (a failure of the test when missing or of another type).
QWidget *findControl(QWidget *window, const QString &name, const QMetaObject &type);
template <class T> T *control(QWidget *window, const QString &name)
{
    return static_cast<T *>(findControl(window, name, T::staticMetaObject));
}

// Shows a window that is not shown yet and waits until it is exposed.
void showWindow(QWidget *window);
// A key with modifiers, to the control of the window that has the focus (the window itself when none has).
void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types text key by key into a widget: Latin letters and digits as key presses,
// other characters as the input method commits them.
void typeText(QWidget *w, const QString &text);
// Focuses the named control, clears it (unless `append`) and types the text.
void typeInto(QWidget *window, const QString &name, const QString &text, bool append = false);
// Opens the named combo's list and chooses the item with that text.
void choose(QWidget *window, const QString &combo, const QString &item);
// Clicks a row of the named grid or list (row index), or the first item whose
// text in the first column is `text` (trees: at any depth, its branch opened).
void clickRow(QWidget *window, const QString &view, int row);
void clickItem(QWidget *window, const QString &view, const QString &text);
// Opens every branch of a tree, loading the children of trees that fill on expand.
void openAllBranches(QTreeWidget *tree);
// Clicks the named button or check box.
void click(QWidget *window, const QString &button);
// Clicks the tab of the named page control with that caption.
void clickTab(QWidget *window, const QString &tabs, const QString &caption);
// The next popup list (a TKQBasePopForm) takes the row whose `field` holds `value`
// with a double click on it in the named grid; it is closed when no row holds it.
void chooseListRow(const QString &grid, const QString &field, const QString &value);
// The next question box is answered Yes or No.
void answerNext(bool yes);
// The next choice dialog (SelectOneOfTwo and its kin) is answered with its item of
// that number (from 1), as a user clicks the radio item and OK.
void chooseNext(int item);
// The same, and `seen` gets the dialog's caption and items as
// "chooser CAPTION: A|B (close)\n" ("(close)": it has a close button, which item 0 clicks).
void chooseNext(int item, QString &seen);

// Writes the window's picture as NAME.png into VELMORA_SCREENSHOT_DIR, only when it is set.
void screenshot(QWidget *window, const QString &name);

// ---- what a window hands over ----

// Every field of a print request as text, one line a field: a list of fields
// as its length with its first and last entry, the sums row whole, datasets by
// object name.
QString printRequestText(const PrintRequest &r);

// ---- steps as data, and refusals as tables of cases ----

using Step = std::function<void(QWidget *window)>;
using Steps = QList<Step>;
namespace step {
Step press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
Step type(const QString &control, const QString &text);
Step choose(const QString &combo, const QString &item);
Step clickRow(const QString &view, int row);
Step clickItem(const QString &view, const QString &text);
Step click(const QString &button);
Step clickTab(const QString &tabs, const QString &caption);
Step answer(bool yes);
} // namespace step
// Takes the steps in order, stopping at the first failure.
void run(QWidget *window, const Steps &steps);

// The columns of a refusal table: the steps ("steps") and the one message the
// window answers them with ("message").
void addRefusalColumns();
// Takes the row's steps with no message before and checks that exactly the
// row's message was shown.
void checkRefusal(QWidget *window);

} // namespace velmora::test

Q_DECLARE_METATYPE(velmora::test::Steps)
