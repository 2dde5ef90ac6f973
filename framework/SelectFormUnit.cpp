/*
 * Runs modal list pickers over base-data tables, and the search step of list windows. Each Select
 * function gives pick, directly or through pickName, a statement, a caption and a message for an
 * empty result; pick opens the query, shows TSelectForm and copies the wanted columns of the
 * current row before the form and its query are destroyed. Results travel back through reference
 * parameters, which stay untouched unless a row was chosen. RunFindQuery stands apart: it reopens
 * a query the caller owns and leaves it open for the caller to use.
 */
#include "SelectFormUnit.h"

#include "DataSource.h"
#include "KQFun.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQThreadUnit.h"
#include "Prompt.h"
#include "SqlQuery.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace velmora {

TSelectForm::TSelectForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectForm"));
    setWindowTitle(QStringLiteral("数据选择窗口"));
    Query_Select = new SqlQuery(this);
    Query_Select->setObjectName(QStringLiteral("Query_Select"));
    DataSource1 = new DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataset(Query_Select);
    DBGrid = new TKQNDBGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setDataSource(DataSource1);
    Button_OK = new QPushButton(QStringLiteral("确认[F3]"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setDefault(true);
    Button_Cancel = new QPushButton(QStringLiteral("关闭[F12]"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    auto *main = new QVBoxLayout(this);
    main->addWidget(DBGrid, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(Button_OK);
    bar->addWidget(Button_Cancel);
    main->addLayout(bar);
    resize(560, 360);
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, &TSelectForm::okIfRows);
    // The grid holds the focus while the dialog is up, so it would see the confirm and close keys
    // first; the filter lets the dialog take them.
    DBGrid->installEventFilter(this);
}

// The query, data source and grid are children of the form and are deleted only after this body,
// so the query closes while all of them still exist.
TSelectForm::~TSelectForm() { Query_Select->close(); }

// Answers a double click on the grid; with a closed or empty query there is no row to return, so
// the dialog stays open.
void TSelectForm::okIfRows()
{
    if (Query_Select->active() && Query_Select->recordCount() > 0)
        accept();
}

void TSelectForm::FitColumns() { FitColumns(Query_Select); }

// Works on display widths counted in characters and changes only visible fields. A null or closed
// dataset, or one without visible fields, is left alone, which also keeps the divisions by n below
// from dividing by zero.
void TSelectForm::FitColumns(Dataset *ds)
{
    if (!ds || !ds->active())
        return;
    QList<Field *> shown;
    int total = 0;
    for (Field *f : ds->fields())
        if (f->visible()) {
            shown << f;
            total += f->displayWidth();
        }
    const int n = int(shown.size());
    if (n == 0)
        return;
    // nearbyint rounds halves to the even number in the default rounding mode, so 2.5 becomes 2
    // and 3.5 becomes 4.
    auto round = [](double v) { return int(std::nearbyint(v)); };
    if (total >= 102) {
        // k is the average excess per column less one. Wide columns give up more multiples of k
        // than narrow ones: widths 100, 20 and 12 total 132, so k = 30 / 3 - 1 = 9; 100 exceeds 90
        // and drops by 36 to 64, while 20 and 12 do not exceed 27 and stay, for a new total of 96.
        const int k = round(double(total - 102) / n - 1);
        for (Field *f : shown) {
            const int w = f->displayWidth();
            if (w > 10 * k)
                f->setDisplayWidth(w - 4 * k);
            else if (w > 8 * k)
                f->setDisplayWidth(w - 3 * k);
            else if (w > 6 * k)
                f->setDisplayWidth(w - 2 * k);
            else if (w > 3 * k)
                f->setDisplayWidth(w - k);
        }
    } else {
        // The spare width is shared equally: two columns totalling 30 give k = 72 / 2 - 1 = 35, so
        // each grows by 35 and the total becomes 100.
        const int k = round(double(102 - total) / n - 1);
        for (Field *f : shown)
            f->setDisplayWidth(f->displayWidth() + k);
    }
}

void TSelectForm::showEvent(QShowEvent *e)
{
    // The fields must exist by now, so the query has to be opened before the form is shown, as
    // pick does.
    FitColumns();
    QDialog::showEvent(e);
    DBGrid->setFocus();
}

FunctionKeyButtons TSelectForm::functionKeys() const { return {.Ok = Button_OK, .Close = Button_Cancel}; }

void TSelectForm::keyPressEvent(QKeyEvent *e)
{
    if (QAbstractButton *b = KQFunctionKeyButton(functionKeys(), e->key())) {
        b->click();
        return;
    }
    // Enter accepts without the row check of okIfRows, which is why pick tests the query for rows
    // again after the dialog returns.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TSelectForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid && event->type() == QEvent::KeyPress) {
        auto *e = static_cast<QKeyEvent *>(event);
        if (KQFunctionKeyButton(functionKeys(), e->key()) || e->key() == Qt::Key_Return ||
            e->key() == Qt::Key_Enter) {
            keyPressEvent(e);
            // Returning true swallows the key, so the grid does not act on it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

void kqSetBase(TSelectForm &form)
{
    // The picker's grid in the edit colour of the running program.
    QPalette p = form.DBGrid->palette();
    p.setColor(QPalette::Base, G().EditColor);
    form.DBGrid->setPalette(p);
}

struct PickResult {
    bool chosen = false;
    QStringList values;
};

// One member of the family: statement, caption of the first column, result columns, message when empty.
PickResult pick(const QString &sql, const QVariantList &params, const QString &caption, const QStringList &results,
                const QString &emptyMessage)
{
    // Every early return hands back this default, chosen = false with no values, which the callers
    // read as nothing picked.
    PickResult r;
    TSelectForm form;
    kqSetBase(form);
    form.Query_Select->setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    form.Query_Select->setSqlText(sql);
    // Parameters are bound by position as P1, P2 and so on; a statement must use these names in
    // the order of the list.
    for (int i = 0; i < params.size(); ++i)
        form.Query_Select->setParam(QStringLiteral("P%1").arg(i + 1), params.at(i));
    form.Query_Select->open();
    const QList<Field *> fields = form.Query_Select->fields();
    // Only the first selected column is shown. The others are hidden but remain in the dataset, so
    // ids can still be read by name after the choice.
    for (int i = 0; i < fields.size(); ++i) {
        if (i == 0)
            fields.at(i)->setDisplayLabel(caption);
        else
            fields.at(i)->setVisible(false);
    }
    // With nothing to choose from, the user gets the message alone and the dialog is not run.
    if (form.Query_Select->isEmpty()) {
        ShowPromptMsg(emptyMessage);
        return r;
    }
    ForceFocus(&form);
    if (DialogRunner::exec(&form) == QDialog::Accepted && !form.Query_Select->isEmpty()) {
        r.chosen = true;
        // The values follow the order of results, and the callers index them by that order.
        for (const QString &c : results)
            r.values << form.Query_Select->fieldByName(c)->asString();
    }
    return r;
}

// A LIKE member: one column of one table containing the caller's text.
bool pickName(const QString &table, const QString &column, const QString &caption, const QString &emptyMessage,
              QString &name, QString &kind, const QString &kindValue)
{
    // Table and column names cannot be bound as parameters, so they are spliced in and must come
    // from fixed names in the code; the caller's text is bound as :P1. The text ab becomes %ab%,
    // and an empty text becomes %%, which matches every non-null value.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 LIKE :P1 ORDER BY %1").arg(column, table);
    const PickResult r = pick(sql, {QLatin1Char('%') + name + QLatin1Char('%')}, caption, {column}, emptyMessage);
    // True means nothing was chosen, so a caller can test the result to stop; name and kind keep
    // their old contents.
    if (!r.chosen)
        return true;
    name = r.values.at(0);
    kind = kindValue;
    return false;
}

} // namespace

bool SelectRoomStatus(QString &status, QString &statusId)
{
    // The type and order columns serve the sorting and stay hidden; only the status and its id are
    // returned.
    const PickResult r = pick(QStringLiteral("SELECT ROOM_STATUS, ROOM_STATUS_ID, STATUS_TYPE, STATUS_ORDER FROM "
                                             "KQ_ROOM_STATUS_TABLE ORDER BY STATUS_TYPE, STATUS_ORDER"),
                              {}, QStringLiteral("房产状态"), {QStringLiteral("ROOM_STATUS"), QStringLiteral("ROOM_STATUS_ID")},
                              QStringLiteral("房产状态资料数据库中没有房产状态资料记录"));
    if (!r.chosen)
        return true;
    status = r.values.at(0);
    statusId = r.values.at(1);
    return false;
}

bool SelectRoomModel(QString &roomModel, QString &modelRecordId)
{
    const PickResult r = pick(QStringLiteral("SELECT ROOM_MODEL, MODEL_RECORD_ID FROM KQ_ROOM_MODEL_TABLE"), {},
                              QStringLiteral("户型"), {QStringLiteral("ROOM_MODEL"), QStringLiteral("MODEL_RECORD_ID")},
                              QStringLiteral("户型资料数据库中没有户型资料记录"));
    if (!r.chosen)
        return true;
    roomModel = r.values.at(0);
    modelRecordId = r.values.at(1);
    return false;
}

bool SelectCommissionName(QString &name, QString &kind)
{
    return pickName(QStringLiteral("KQ_ROOM_COMMISSION_NAME_TABLE"), QStringLiteral("COMMISSION_NAME"),
                    QStringLiteral("费用名称"),
                    QStringLiteral("代办费用名称数据库中找不到符合查找条件的代办费用名称资料"), name, kind,
                    QStringLiteral("G"));
}

bool SelectPayCommissionName(QString &name, QString &kind)
{
    return pickName(QStringLiteral("KQ_PAY_COMMISSION_NAME_TABLE"), QStringLiteral("PAY_COMMISSION_NAME"),
                    QStringLiteral("帐款名称"),
                    QStringLiteral("房产销售代办费帐款名称数据库中找不到符合查找条件的代办费帐款名称资料"), name,
                    kind, QStringLiteral("G"));
}

bool SelectPayRoomName(QString &name, QString &kind)
{
    return pickName(QStringLiteral("KQ_PAY_ROOM_NAME_TABLE"), QStringLiteral("PAY_ROOM_NAME"),
                    QStringLiteral("帐款名称"),
                    QStringLiteral("房产销售帐款名称数据库中找不到符合查找条件的帐款名称资料"), name, kind,
                    QStringLiteral("G"));
}

bool SelectAwakeName(QString &name, QString &kind)
{
    return pickName(QStringLiteral("KQ_ROOM_AWAKE_NAME_TABLE"), QStringLiteral("AWAKE_NAME"),
                    QStringLiteral("提醒内容"), QStringLiteral("提醒内容资料数据库中找不到符合查找条件的提醒内容"),
                    name, kind, QStringLiteral("G"));
}

bool SelectAwakeResult(QString &name, QString &kind)
{
    return pickName(QStringLiteral("KQ_ROOM_AWAKE_RESULT_TABLE"), QStringLiteral("AWAKE_RESULT"),
                    QStringLiteral("处理结果"), QStringLiteral("处理结果资料数据库中找不到符合查找条件的处理结果"),
                    name, kind, QStringLiteral("G"));
}

bool SelectEmployeeTextField(int n, QString &value, QString &kind, const QString &caption)
{
    // The number becomes part of both the table and the column name, so a value outside the range
    // is refused before any SQL is built, and without a message. For n = 3 the table is
    // KQ_EMPLOYEE_TEXT_FIELD3_TABLE.
    if (n < 1 || n > 12)
        return true;
    return pickName(QStringLiteral("KQ_EMPLOYEE_TEXT_FIELD%1_TABLE").arg(n),
                    QStringLiteral("EMPLOYEE_TEXT_FIELD%1").arg(n), caption,
                    QStringLiteral("不能找到符合查找条件的") + caption, value, kind, QStringLiteral("0"));
}

void RunFindQuery(SqlQuery *query, const QString &sql)
{
    if (!query)
        return;
    WaitCursor cursor;
    TKQThread thread;
    thread.setCaption(QStringLiteral("正在读取数据，请稍候....."));
    thread.setKind(crFind);
    thread.Start();
    // A failing statement must not leave the progress thread running, so it is stopped before the
    // exception goes on to the caller.
    try {
        // The cast gives null for a plain SqlQuery, which then uses the ordinary close and open.
        auto *kq = qobject_cast<TKQQuery *>(query);
        if (kq)
            kq->CloseQuery();
        else
            query->close();
        query->setSqlText(sql);
        if (kq)
            kq->OpenQuery();
        else
            query->open();
    } catch (...) {
        thread.Stop();
        throw;
    }
    // Stopped before the result message, so progress display and message do not overlap.
    thread.Stop();
    if (query->recordCount() > 0) {
        query->next();
        query->prior();
        ShowPromptMsgFor(QApplication::activeWindow(),
                         QStringLiteral("共找到 ") + QString::number(query->recordCount()) +
                             QStringLiteral(" 个符合条件的纪录"));
    } else {
        ShowPromptMsgFor(QApplication::activeWindow(), QStringLiteral("没有找到符合条件的纪录"));
    }
}

void GetGridFooterText(TKQNDBGrid *grid, const QString &fieldName, QString &text)
{
    // Cleared first, so a null grid gives an empty text and not the caller's old one.
    text.clear();
    if (!grid)
        return;
    text = grid->FooterText(fieldName);
}

} // namespace velmora
