/*
 * Fills a scratch database with the rows a window test needs and then drives the window with mouse
 * and key events. A test normally starts with startWindowTest, adds users and rows, logs in, and
 * then takes steps, either called directly or kept as data and played by run. Answers to modal
 * dialogs are queued before the step that opens the dialog, because that step does not return
 * until the dialog is closed. A helper that cannot do its work marks the test as failed and
 * returns, so run looks for a failure after each step.
 */
#include "DataWindowFixture.h"

#include "SelectItemUnit.h"
#include "KQFun.h"
#include "KQBasePopFormUnit.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "PasswordHash.h"
#include "SchemaUnit.h"
#include "SelectItemUnit.h"
#include "Dataset.h"
#include "WindowRequests.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

namespace velmora::test {

namespace {

// The flag columns hold these two words as text; logIn compares with the same function that
// addUser and grant write with.
QString yesNo(bool on) { return on ? QStringLiteral("是") : QStringLiteral("否"); }

// Marks the running test as failed but does not leave the calling function, so callers return by
// themselves. The place reported is this line, not the test's, so the message has to name the
// window or control.
void fail(const QString &message) { QTest::qFail(qPrintable(message), __FILE__, __LINE__); }

// The index of the first row whose first column shows `text`, searched depth first.
QModelIndex findItem(const QAbstractItemModel *model, const QString &text, const QModelIndex &parent = {})
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        if (i.data().toString().trimmed() == text)
            return i;
        // The children are searched before the next sibling, so of two equal texts the one in the
        // earlier branch is found.
        if (const QModelIndex below = findItem(model, text, i); below.isValid())
            return below;
    }
    return {};
}

// A row inside a closed branch has no rectangle, so the parents are opened first, then the row is
// scrolled into view, and only then measured. The rectangle is in viewport coordinates, which is
// why the click goes to the viewport.
void clickIndex(QAbstractItemView *view, const QModelIndex &index)
{
    if (auto *tree = qobject_cast<QTreeView *>(view))
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            tree->expand(p);
    view->scrollTo(index);
    const QRect r = view->visualRect(index);
    if (r.isEmpty())
        return fail(QStringLiteral("row %1 of %2 is not on the screen").arg(index.row()).arg(view->objectName()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

} // namespace

// ---- database ----

WindowDb::WindowDb(Backend backend) : ScratchDb(backend) { createSchema(name()); }

// STOP_RIGHT holds a state and not a yes or no: 有效 for an active user, 停用 for a stopped one. The
// password is stored as its hash.
void addUser(const QString &db, const QString &id, const QString &name, const QString &password, bool admin, bool active)
{
    runSql(db, "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, USE_PASSWORD, SYS_USER, STOP_RIGHT) VALUES (?, ?, ?, ?, ?)",
           {id, name, PasswordHash::hash(password), yesNo(admin), active ? QStringLiteral("有效") : QStringLiteral("停用")});
}

// Inserts one rights row and never updates one, so give all rights of a user for a program in one
// call.
void grant(const QString &db, const QString &userId, int compose, int program, const Grant &g)
{
    // A user not yet there is added with the id as name and "-" in the password column. A test
    // that needs a real name or password calls addUser before this.
    if (countRows(db, "SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID = ?", {userId}) == 0)
        runSql(db, "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, USE_PASSWORD) VALUES (?, ?, '-')", {userId, userId});
    runSql(db,
           "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, EDIT_RIGHT, DElETE_RIGHT, "
           "BROWSE_RIGHT, PRINT_RIGHT, VERIFY_RIGHT, CURRENCY_RIGHT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {userId, compose, program, yesNo(g.add), yesNo(g.edit), yesNo(g.remove), yesNo(g.browse), yesNo(g.print),
            yesNo(g.verify), yesNo(g.currency)});
}

// Sets the current user directly, with no password asked. The name and the system flag are read
// from the database, so the user's row must be there first.
void logIn(const QString &db, const QString &userId)
{
    G().CurrentUserID = userId;
    G().CurrentUserName = GetSQLValueStr(db, "SELECT USE_NAME FROM SYS_USER_TABLE WHERE USE_ID = ?", {userId}).trimmed();
    G().IsSystemUser =
        GetSQLValueStr(db, "SELECT SYS_USER FROM SYS_USER_TABLE WHERE USE_ID = ?", {userId}).trimmed() == yesNo(true);
}

int countRows(const QString &db, const QString &sql, const QVariantList &params)
{
    return int(GetSQLValueFloat(db, sql, params).toLongLong());
}

// A column already in `base` takes the new value at its old position, a new one goes to the end:
// A=1, B=2 merged with B=3, C=4 gives A=1, B=3, C=4. Callers use it to let a test's values win
// over the defaults.
RowValues merged(RowValues base, const RowValues &more)
{
    for (const auto &[column, value] : more) {
        auto same = std::find_if(base.begin(), base.end(), [&](const auto &c) { return c.first == column; });
        if (same != base.end())
            same->second = value;
        else
            base.append({column, value});
    }
    return base;
}

RowValues rowValues(const QVariantHash &columns)
{
    QStringList names = columns.keys();
    // A hash has no fixed order; sorting the names makes the same columns give the same statement
    // each time.
    names.sort();
    RowValues row;
    for (const QString &name : names)
        row.append({name, columns.value(name)});
    return row;
}

RowValues rowValues(const QHash<QString, QString> &columns)
{
    QVariantHash values;
    for (auto it = columns.begin(); it != columns.end(); ++it)
        values.insert(it.key(), it.value());
    return rowValues(values);
}

// Inserts a row from the columns a test cares about and fills the other required ones from the
// schema. Unknown tables and columns fail here with their name, before any SQL is run.
void addRow(const QString &db, const QString &table, const RowValues &values)
{
    const schema::TableDef *def = table == QLatin1String(schema::printRoomAwakeTable().name)
                                      ? &schema::printRoomAwakeTable()
                                      : schema::findTable(table);
    if (!def)
        return fail(QStringLiteral("the schema has no table %1").arg(table));
    // Merging into an empty row removes repeated columns, the last value winning, so no column
    // stands twice in the INSERT.
    RowValues row = merged({}, values);
    for (const auto &[column, value] : row)
        if (std::none_of(def->columns.begin(), def->columns.end(),
                         [&](const schema::ColumnDef &c) { return column == QLatin1String(c.name); }))
            return fail(QStringLiteral("%1 has no column %2").arg(table, column));
    for (const schema::ColumnDef &c : def->columns) {
        const QString name = QString::fromLatin1(c.name);
        // Columns that may be null, have a default or were given by the caller are left alone, so
        // the database sets its own defaults.
        if (!c.notNull || c.defaultValue
            || std::any_of(row.begin(), row.end(), [&](const auto &v) { return v.first == name; }))
            continue;
        const QString type = QString::fromLatin1(c.type);
        // The types are matched by their beginning, since a size may follow, as in NUMERIC(18,2).
        // Dates get a fixed day, so rows do not depend on when the test runs.
        if (type.startsWith(QLatin1String("NUMERIC")) || type.startsWith(QLatin1String("INT")))
            row.append({name, 0});
        else if (type == QLatin1String("DATETIME"))
            row.append({name, QDateTime(QDate(2000, 1, 1), QTime(0, 0))});
        else if (type == QLatin1String("IMAGE"))
            row.append({name, QByteArray("")}); // empty, not null
        else
            row.append({name, QStringLiteral("")});
    }
    QStringList columns;
    QVariantList params;
    for (const auto &[column, value] : row) {
        columns << column;
        params << value;
    }
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
    // One question mark stands for each column and the values are bound in the same order. The
    // table and column names go into the text as they are, after the check against the schema.
    runSql(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks), params);
}

// Drops the prompts, the queued dialog answers and the globals an earlier test left. It belongs
// before logIn and before any queued answer, which it would otherwise undo.
void startWindowTest()
{
    prompts().clear();
    DialogRunner::clear();
    resetGlobals();
}

void registerRows::addRegion(const QString &id, const QString &prior, const QString &name, int order, const QString &type)
{
    RowValues row{{"REGION_RECORD_ID", id}, {"PRIOR_ID", prior}, {"REGION_NAME", name}, {"ORDER_ID", order}};
    // An empty type is left out of the row, so addRow and the schema decide what the column holds.
    if (!type.isEmpty())
        row.append({"REGION_TYPE", type});
    addRow("KQ_REGION_TABLE", row);
}

void registerRows::addProject(const QString &id, const QString &name, int order)
{
    // A project is a child of the root. Its id should be one three-character code such as "001",
    // and a building's id should begin with its project's, as "001001" does, because the
    // statistics cut region codes by length.
    addRegion(id, kRootRegionID, name, order, QStringLiteral("项目"));
}

void registerRows::addBuilding(const QString &id, const QString &project, const QString &name, int order)
{
    addRegion(id, project, name, order, QStringLiteral("楼宇"));
}

// The address and the order id are derived from the region by the program's own functions. Values
// in `more` replace any of these, the derived ones included.
void registerRows::addRoom(const QString &id, const QString &region, const QString &roomId, const QString &status,
                           const RowValues &more)
{
    addRow("KQ_ROOM_TABLE", merged({{"ROOM_RECORD_ID", id},
                                    {"REGION_RECORD_ID", region},
                                    {"ROOM_ID", roomId},
                                    {"HOUSE_ADD", MakeHouseAddress(region)},
                                    {"HOUSE_ORDER_ID", MakeHouseOrderID(region)},
                                    {"ROOM_STATUS_ID", status}},
                                   more));
}

// Sets no address, order id or status, for tests that give these themselves or need them unset.
void registerRows::addBareRoom(const QString &id, const QString &region, const QString &roomId, const RowValues &more)
{
    RowValues row{{"ROOM_RECORD_ID", id}, {"REGION_RECORD_ID", region}};
    if (!roomId.isEmpty())
        row.append({"ROOM_ID", roomId});
    addRow("KQ_ROOM_TABLE", merged(row, more));
}

// The room's figures fit together: area 100 at price 1000 makes 100000, with nothing paid and
// 100000 owed. Nothing is recomputed when `more` changes one of them, so a test that sets 30000 as
// paid must also set 70000 as owed. The status is only an id here; its row comes from
// addRoomStatus if a test needs it.
void registerRows::addProjectWithSoldRoom(const RowValues &more)
{
    addProject("001", QStringLiteral("东区"));
    addBuilding("001001", "001", QStringLiteral("一号楼"));
    addBareRoom("O1", "001001", "101",
                merged({{"HOUSE_ADD", "东区一号楼"},
                        {"HOUSE_ORDER_ID", "001001"},
                        {"ROOM_STATUS_ID", "SS2007000001"},
                        {"CLIENT_NAME", "王五"},
                        {"SELL_AREA", "按建筑面积"},
                        {"BUILD_AREA", 100},
                        {"REAL_SELL_PRICE", 1000},
                        {"REAL_ROOM_MONEY", 100000},
                        {"REAL_ROOM_SUM_MONEY", 100000},
                        {"ROOM_PAY_MONEY", 0},
                        {"ROOM_FIRST_PAY_MONEY", 0},
                        {"ROOM_OWE_MONEY", 100000}},
                       more));
}

// Sets the two ids alone. Dates, amounts and the verify state come from `more`, or from what
// addRow fills in.
void registerRows::addPlanLine(const QString &id, const QString &room, const RowValues &more)
{
    addRow("KQ_CLIENT_OUGHT_MONEY_TABLE", merged({{"CHARGE_OUGHT_ID", id}, {"ROOM_RECORD_ID", room}}, more));
}

// `kind` is stored as PAY_TYPE; amounts and dates have to come through `more`.
void registerRows::addReceipt(const QString &id, const QString &room, const QString &kind, const RowValues &more)
{
    addRow("KQ_ROOM_PAY_MONEY_TABLE",
           merged({{"PAY_RECORD_ID", id}, {"ROOM_RECORD_ID", room}, {"PAY_TYPE", kind}}, more));
}

void registerRows::addRoomStatus(const QString &id, const QString &name, const QString &kind, const RowValues &more)
{
    addRow("KQ_ROOM_STATUS_TABLE", merged({{"ROOM_STATUS_ID", id}, {"ROOM_STATUS", name}, {"STATUS_TYPE", kind}}, more));
}

void registerRows::addRoomField(const QString &field, const QString &caption, const QString &type,
                                const QString &findType, int order, const RowValues &more)
{
    addRow("SYS_ROOM_FIELD_TABLE", merged({{"FIELD_NAME", field},
                                           {"FIELD_DISPLAY_NAME", caption},
                                           {"FIELD_TYPE", type},
                                           {"FIELD_FIND_TYPE", findType},
                                           {"FIELD_ORDER", order}},
                                          more));
}

// ---- steps ----

QWidget *findControl(QWidget *window, const QString &name, const QMetaObject &type)
{
    // The window itself may be the control asked for. Otherwise its children are searched at any
    // depth.
    auto *w = window->objectName() == name ? window : window->findChild<QWidget *>(name);
    // A control of the right name but another class also fails, so a caller may cast the result.
    // It is null after a failure, and callers must test for that.
    if (!w || !type.cast(w)) {
        fail(QStringLiteral("no %1 named %2 in %3").arg(QLatin1String(type.className()), name, window->objectName()));
        return nullptr;
    }
    return w;
}

// Does nothing for a visible window, so each step that needs real positions can call it. Waiting
// for the exposure matters because rows and tabs are clicked by their place on the screen.
void showWindow(QWidget *window)
{
    if (window->isVisible())
        return;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        fail(QStringLiteral("%1 was not shown").arg(window->objectName()));
}

void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The window's focus widget is the one that has or last had the focus in it.
    QWidget *focus = window->focusWidget();
    QTest::keyClick(focus ? focus : window, key, modifiers);
}

// Printable ASCII goes as key presses, so the control's key handling sees it. Other characters
// have no key to press and are committed as an input method would do it: "A1房" makes two key
// presses and one commit.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128 && c.isPrint()) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(w, &commit);
        }
    }
}

void typeInto(QWidget *window, const QString &name, const QString &text, bool append)
{
    auto *w = control<QWidget>(window, name);
    if (!w)
        return;
    w->setFocus(Qt::MouseFocusReason);
    // Without `append` the old content is selected and deleted first, so an empty text clears the
    // control. Line edits are selected directly, other controls by Ctrl+A.
    if (!append) {
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->selectAll();
        else
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
    }
    typeText(w, text);
}

void choose(QWidget *window, const QString &combo, const QString &item)
{
    auto *box = control<QComboBox>(window, combo);
    if (!box)
        return;
    // A missing item fails even when the box is disabled. For an item that exists, a disabled box
    // is left as it is without a failure, as it would ignore a user too.
    const int i = box->findText(item);
    if (i < 0)
        return fail(QStringLiteral("%1 offers no %2").arg(combo, item));
    if (!box->isEnabled())
        return;
    // As with the mouse over the list: the item is highlighted and taken.
    box->showPopup();
    QAbstractItemView *list = box->view();
    list->setCurrentIndex(box->model()->index(i, box->modelColumn(), box->rootModelIndex()));
    // Return in the list takes the item as a user does, so the box also sends its activated
    // signal, which setting the index from code would not.
    QTest::keyClick(list, Qt::Key_Return);
    if (box->view()->isVisible())
        box->hidePopup();
}

// Rows count from 0 and are those of the top level; clickItem reaches the rows inside branches.
void clickRow(QWidget *window, const QString &view, int row)
{
    auto *v = control<QAbstractItemView>(window, view);
    if (!v)
        return;
    showWindow(window);
    const QModelIndex i = v->model()->index(row, 0);
    if (!i.isValid())
        return fail(QStringLiteral("%1 has no row %2").arg(view).arg(row));
    clickIndex(v, i);
}

// Opening a branch may run a handler that adds items, which an iterator under way would not
// survive. So each pass opens one branch and starts again, and the loop ends when a pass finds
// none closed.
void openAllBranches(QTreeWidget *tree)
{
    for (bool opened = true; opened;) {
        opened = false;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->childCount() > 0 && !(*it)->isExpanded()) {
                (*it)->setExpanded(true);
                opened = true;
                break;
            }
    }
}

void clickItem(QWidget *window, const QString &view, const QString &text)
{
    auto *v = control<QAbstractItemView>(window, view);
    if (!v)
        return;
    showWindow(window);
    // Branches that are filled on opening must be open before the search, or their texts are not
    // in the model yet.
    if (auto *tree = qobject_cast<QTreeWidget *>(v))
        openAllBranches(tree);
    const QModelIndex i = findItem(v->model(), text);
    if (!i.isValid())
        return fail(QStringLiteral("%1 shows no %2").arg(view, text));
    clickIndex(v, i);
}

// Uses the button's own click, so the window need not be shown. A disabled button does nothing,
// and that is not a failure.
void click(QWidget *window, const QString &button)
{
    if (auto *b = control<QAbstractButton>(window, button))
        b->click();
}

void clickTab(QWidget *window, const QString &tabs, const QString &caption)
{
    auto *pages = control<QTabWidget>(window, tabs);
    if (!pages)
        return;
    showWindow(window);
    QTabBar *bar = pages->tabBar();
    // The first tab with this caption is clicked; reaching the end of the loop means there is
    // none.
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == caption)
            return QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
    fail(QStringLiteral("%1 has no page %2").arg(tabs, caption));
}

// Queues an answer for the next dialog: it double-clicks the row whose `field` has `value`.
// Another kind of dialog, a missing grid, an empty value or no matching row gives Rejected. The
// arguments are copied because the answer runs after this function has returned.
void chooseListRow(const QString &grid, const QString &field, const QString &value)
{
    DialogRunner::push([grid, field, value](QDialog *d) {
        auto *f = qobject_cast<TKQBasePopForm *>(d);
        auto *view = d->findChild<TKQNDBGrid *>(grid);
        if (!f || !view || value.isEmpty())
            return int(QDialog::Rejected);
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            // The field is read from the query's current record, so each row is clicked first to
            // make it current.
            clickRow(f, grid, row);
            if (f->Query->fieldByName(field)->asString().trimmed() != value)
                continue;
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                               view->visualRect(view->model()->index(row, 0)).center());
            return f->result();
        }
        return int(QDialog::Rejected);
    });
}

void answerNext(bool yes) { prompts().answer(yes); }

// Items count from 1, so 1 clicks f->item(0). A dialog that is not a chooser is rejected.
void chooseNext(int item)
{
    DialogRunner::push([item](QDialog *d) {
        auto *f = qobject_cast<TSelectItemForm *>(d);
        if (!f)
            return int(QDialog::Rejected);
        QTest::mouseClick(f->item(item - 1), Qt::LeftButton);
        // The picture is taken before OK is pressed, while the dialog is still open with the item
        // marked.
        screenshot(f, QStringLiteral("SelectItemForm-") + f->windowTitle());
        QTest::mouseClick(f->Button_ok, Qt::LeftButton);
        return f->result();
    });
}

// Also writes the chooser's title and items to `seen`, for example "chooser T: a|b" and a line
// end. `seen` is held by reference and must live until the dialog has run. Item 0 presses the
// close button and is meant for the form that has one.
void chooseNext(int item, QString &seen)
{
    DialogRunner::push([item, &seen](QDialog *d) {
        auto *f = qobject_cast<TSelectItemForm *>(d);
        if (!f)
            return int(QDialog::Rejected);
        auto *query = qobject_cast<TSelectItemQueryForm *>(f);
        seen += QStringLiteral("chooser ") + f->windowTitle() + QStringLiteral(": ") + f->items().join(QLatin1Char('|')) +
                (query ? QStringLiteral(" (close)") : QString()) + QLatin1Char('\n');
        if (item == 0 && query) {
            QTest::mouseClick(query->Button_Close, Qt::LeftButton);
            return f->result();
        }
        QTest::mouseClick(f->item(item - 1), Qt::LeftButton);
        QTest::mouseClick(f->Button_ok, Qt::LeftButton);
        return f->result();
    });
}

// Writes a print request as text, one property a line in a fixed order, so a test can compare it
// whole.
QString printRequestText(const PrintRequest &r)
{
    // A list is cut to its length and its two ends: five entries from a to e read "5 a .. e". A
    // change in the middle that keeps the length does not show.
    const auto ends = [](const QStringList &entries) {
        return entries.isEmpty() ? QString()
                                 : QString::number(entries.size()) + " " + entries.first() + " .. " + entries.last();
    };
    // A field reads name, caption and dataset, then :M and :D for the lists it is in: F with
    // caption C of dataset M in both lists gives "F:C:M:M:D".
    const auto fields = [&](const TPrintFieldsArray &list) {
        QStringList out;
        for (const TPrintFields &f : list)
            out << f.FieldName + ":" + f.Caption + ":" + f.DataSet + (f.MasterList ? ":M" : "") + (f.DetailList ? ":D" : "");
        return ends(out);
    };
    const auto excel = [](const TExcelFieldArray &list) {
        QStringList out;
        for (const TExcelFieldName &f : list)
            out << f.FieldName + (f.FieldText.isEmpty() ? QString() : ":" + f.FieldText) +
                       (f.Caption.isEmpty() ? QString() : ":" + f.Caption);
        return out;
    };
    const auto dataset = [](const Dataset *d) { return d ? d->objectName() : QString("-"); };
    const TUserRights &g = r.Rights;
    QString rights;
    // One letter for each right that is on, in this order: browse and print alone give "BP".
    for (const auto &[on, letter] : {std::pair{g.Add, 'A'}, {g.Edit, 'E'}, {g.Delete, 'D'}, {g.Browse, 'B'},
                                     {g.Print, 'P'}, {g.Verify, 'V'}, {g.Currency, 'C'}, {g.Found, 'F'}})
        if (on)
            rights += QLatin1Char(letter);
    return QStringList{"key " + r.PrintIndex, "table " + r.TemplateTable, "kind " + QString::number(r.TemplateKind),
                       "design " + r.DesignCaption, "folder " + r.TemplateFolder, "master " + fields(r.MasterFields),
                       "detail " + fields(r.DetailFields), "path " + r.MasterDataSetPath,
                       "bookmark " + dataset(r.BookmarkDataSet), "rights " + rights,
                       "export " + QString(r.ExportEnabled ? "on " : "off ") + dataset(r.ExportDataSet),
                       "name " + r.ExportReportName, "columns " + ends(excel(r.ExportColumns)),
                       "title " + excel(r.ExportTitle).join(','), "sums " + excel(r.ExportSums).join(';'),
                       QString("serial ") + (r.ExportSerialColumn ? "on" : "off")}
        .join('\n');
}

void screenshot(QWidget *window, const QString &name)
{
    // Pictures are taken when this variable names a folder; without it the call does nothing, not
    // even show the window.
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    showWindow(window);
    QDir().mkpath(dir);
    if (!window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")))
        fail(QStringLiteral("the picture %1 was not written").arg(name));
}

// ---- steps as data ----

namespace step {
Step press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The name is qualified because inside this namespace a plain press would find the step
    // function and not the action. The captures are copies, since the step runs later.
    return [=](QWidget *w) { test::press(w, key, modifiers); };
}
Step type(const QString &control, const QString &text)
{
    return [=](QWidget *w) { typeInto(w, control, text); };
}
Step choose(const QString &combo, const QString &item)
{
    return [=](QWidget *w) { test::choose(w, combo, item); };
}
Step clickRow(const QString &view, int row)
{
    return [=](QWidget *w) { test::clickRow(w, view, row); };
}
Step clickItem(const QString &view, const QString &text)
{
    return [=](QWidget *w) { test::clickItem(w, view, text); };
}
Step click(const QString &button)
{
    return [=](QWidget *w) { test::click(w, button); };
}
Step clickTab(const QString &tabs, const QString &caption)
{
    return [=](QWidget *w) { test::clickTab(w, tabs, caption); };
}
Step answer(bool yes)
{
    // The window plays no part: this step queues the answer for the prompt that a later step
    // raises, so it goes before that step.
    return [=](QWidget *) { answerNext(yes); };
}
} // namespace step

void run(QWidget *window, const Steps &steps)
{
    for (const Step &s : steps) {
        s(window);
        // Later steps build on earlier ones, so the first failure ends the run instead of causing
        // more.
        if (QTest::currentTestFailed())
            return;
    }
}

// Declares the columns that checkRefusal fetches; names and types must be the same in both, and
// each data row gives the steps first and then the message.
void addRefusalColumns()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("message");
}

void checkRefusal(QWidget *window)
{
    QFETCH(Steps, steps);
    QFETCH(QString, message);
    // Prompts raised while the window was being opened are dropped here, so the comparison sees
    // those of the steps alone.
    prompts().clear();
    run(window, steps);
    // The whole list is compared, so the steps must raise this one message: no prompt or a second
    // one fails the test.
    QCOMPARE(prompts().texts(), QStringList{message});
}

} // namespace velmora::test
