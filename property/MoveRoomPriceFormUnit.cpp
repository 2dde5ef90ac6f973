/*
 * Moves the price of each room in TargetRoomQuery up or down by an amount or a percentage and
 * recomputes the money that depends on it. A radio button click unlocks the matching entry through
 * chooseAmount; OkClick checks the input, asks for confirmation and walks the query, calling
 * adjustRoom for each row. Adjusted does the bare arithmetic, and adjustRoom rounds, derives and
 * saves. An error in the run is held until the controls and the transaction are settled, and
 * reported only then. The opener has to set TargetRoomQuery and the rounding members before OK is
 * pressed.
 */
#include "MoveRoomPriceFormUnit.h"

#include "DBControls.h"
#include "Database.h"
#include "DbError.h"
#include "EdificeBatchUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "KQThreadUnit.h"
#include "Prompt.h"
#include "RoomAttachedTotal.h"
#include "SaleMoney.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// These are compared with the trimmed text of SELL_AREA, so they must match the stored values
// exactly.
const QString kWholeRoom = QStringLiteral("按房屋销售");
const QString kByInside = QStringLiteral("按套内面积");
const QString kByBuilt = QStringLiteral("按建筑面积");

} // namespace

TMoveRoomPriceForm::TMoveRoomPriceForm(QWidget *owner) : TOkCloseDialog(owner, QStringLiteral("确定"), QStringLiteral("关闭"), false)
{
    setObjectName(QStringLiteral("MoveRoomPriceForm"));
    setWindowTitle(QStringLiteral("房产销售单价调整窗口"));
    GroupBox1 = new QGroupBox(QStringLiteral("调价方式"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto radio = [this](const char *name, const char *caption) {
        // All four buttons share GroupBox1 as parent, which makes them exclude one another across
        // both rows.
        auto *r = new QRadioButton(QString::fromUtf8(caption), GroupBox1);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    RadioButton1 = radio("RadioButton1", "上浮");
    RadioButton2 = radio("RadioButton2", "下调");
    RadioButton3 = radio("RadioButton3", "上浮");
    RadioButton4 = radio("RadioButton4", "下调");
    auto edit = [this](const char *name) {
        auto *e = new TKQEdit(GroupBox1);
        e->setObjectName(QLatin1String(name));
        e->setEditType(etFloat);
        // Both entries stay locked until a way is chosen, see chooseAmount.
        e->setReadOnly(true);
        return e;
    };
    EditMoney = edit("EditMoney");
    EditPercent = edit("EditPercent");
    auto *grid = new QGridLayout(GroupBox1);
    grid->addWidget(RadioButton1, 0, 0);
    grid->addWidget(RadioButton2, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("金额"), GroupBox1), 0, 2);
    grid->addWidget(EditMoney, 0, 3);
    grid->addWidget(RadioButton3, 1, 0);
    grid->addWidget(RadioButton4, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("%[百分比]"), GroupBox1), 1, 2);
    grid->addWidget(EditPercent, 1, 3);
    // clicked comes only from the user, so checking a button from code would not unlock its entry.
    for (QRadioButton *r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::clicked, this, [this] { chooseAmount(true); });
    for (QRadioButton *r : {RadioButton3, RadioButton4})
        connect(r, &QRadioButton::clicked, this, [this] { chooseAmount(false); });

    auto *body = new QVBoxLayout;
    auto note = [body, this](const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setWordWrap(true);
        body->addWidget(l);
    };
    body->addWidget(GroupBox1);
    note("房屋调价只是对销售单价上调、下调指定金额或指定的百分比。");
    note("房屋调价只对当前显示的房产调价。");
    setBody(body);
    resize(460, 220);
}


void TMoveRoomPriceForm::FormShow()
{
    for (TKQEdit *e : {EditMoney, EditPercent}) {
        e->setColor(G().BrowseColor);
        e->setColorOnFocus(G().FocusColor);
    }
}

// Returns NoWay until the first click, since no button is checked at the start.
TMoveRoomPriceForm::Way TMoveRoomPriceForm::way() const
{
    if (RadioButton1->isChecked())
        return AmountUp;
    if (RadioButton2->isChecked())
        return AmountDown;
    if (RadioButton3->isChecked())
        return PercentUp;
    if (RadioButton4->isChecked())
        return PercentDown;
    return NoWay;
}

void TMoveRoomPriceForm::chooseAmount(bool amount)
{
    TKQEdit *on = amount ? EditMoney : EditPercent;
    TKQEdit *off = amount ? EditPercent : EditMoney;
    on->setReadOnly(false);
    on->setColor(G().EditColor);
    // Emptying the other entry leaves a number only in the one that belongs to the chosen way.
    off->clear();
    off->setReadOnly(true);
    off->setColor(G().BrowseColor);
    on->setFocus();
}

Decimal TMoveRoomPriceForm::Adjusted(Way way, const Decimal &value, const Decimal &a, const Decimal &p)
{
    // With value 8000 and p 5 the share is 400, so PercentUp gives 8400 and PercentDown 7600. It
    // is computed for the amount ways too but not used there.
    const Decimal share = value * p * Decimal::raw(1, 2); // value × p / 100
    switch (way) {
    case AmountUp:
        return value + a;
    case AmountDown:
        return value - a;
    case PercentUp:
        return value + share;
    case PercentDown:
        return value - share;
    case NoWay:
        break;
    }
    return value;
}

void TMoveRoomPriceForm::adjustRoom(Way w, const Decimal &a, const Decimal &p)
{
    TKQQuery *q = TargetRoomQuery;
    // The order of these names must match the order of the bindings below, since each field is
    // matched by position alone.
    thread_local FieldsByName<11> names({"SELL_AREA", "REAL_ROOM_MONEY", "REAL_SELL_PRICE", "INSIDE_AREA", "BUILD_AREA",
                                         "REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY", "REAL_ROOM_SUM_MONEY",
                                         "CLIENT_NAME", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY"});
    const auto &[sellArea, roomMoney, sellPrice, insideArea, buildArea, pertainRoom, pertainFacility, sumMoney, client,
                 paid, owe] = names.of(q);
    q->Verifying = true;
    q->EditRecord();
    const QString basis = sellArea->asString().trimmed();
    // A room sold as a whole has its room money moved directly; its unit price is left untouched.
    if (basis == kWholeRoom) {
        PutRoomMoney(roomMoney, RoundMoney(MoneyDecimals, MoneyRoundMode, Adjusted(w, RoomMoneyOf(roomMoney), a, p)));
    } else {
        // The price is rounded before it is multiplied, so the room money agrees with the stored
        // price. 8000 raised by 3.333 percent is 8266.64, and an area of 100.5 then gives
        // 830797.32 before rounding.
        const Decimal price = RoundMoney(PriceDecimals, PriceRoundMode, Adjusted(w, RoomMoneyOf(sellPrice), a, p));
        PutRoomMoney(sellPrice, price);
        // Any other basis yields no area: the unit price still moves, but the room money keeps its
        // value and goes into the total unchanged.
        Field *area = basis == kByInside ? insideArea : basis == kByBuilt ? buildArea : nullptr;
        if (area)
            PutRoomMoney(roomMoney, RoundMoney(MoneyDecimals, MoneyRoundMode, RoomMoneyOf(area) * price));
    }
    // Reads the room money back from the field, so this must come after the branches above have
    // written it.
    const Decimal total = RoomSumMoney(RoomMoneyOf(roomMoney), RoomMoneyOf(pertainRoom), RoomMoneyOf(pertainFacility));
    PutRoomMoney(sumMoney, total);
    // The result may hold no value; the balance column is then set to null instead of keeping a
    // figure from the old price.
    const auto owed = RoomOweMoney(client->asString(), total, RoomMoneyOf(paid), true);
    if (owed)
        PutRoomMoney(owe, *owed);
    else
        owe->setValue(QVariant());
    q->SaveRecord();
}

void TMoveRoomPriceForm::OkClick()
{
    const Way w = way();
    if (w == NoWay) {
        ShowPromptMsg(QStringLiteral("必须选择调价方式"));
        return;
    }
    const Decimal a = StrToMoney(EditMoney->text());
    const Decimal p = StrToMoney(EditPercent->text());
    // Indexed by Way, so the order must follow the enum. The empty first entry belongs to NoWay,
    // which has already returned.
    static const char *const kMissing[] = {"", "必须输入每平方米销售价格上浮金额", "必须输入每平方米销售价格下调金额",
                                           "必须输入每平方米销售价格上浮百分几", "必须输入每平方米销售价格下调百分几"};
    const bool amount = w == AmountUp || w == AmountDown;
    // Only the number of the chosen way is tested, and zero is refused as missing input.
    if ((amount ? a : p).isZero()) {
        ShowPromptMsg(QString::fromUtf8(kMissing[w]));
        (amount ? EditMoney : EditPercent)->setFocus();
        return;
    }
    if (!AskQuestion(QStringLiteral("是否对只对当前显示的房产调价")))
        return;
    TKQQuery *q = TargetRoomQuery;
    // Thrown before the progress window starts and the controls are disabled, so there is nothing
    // to undo here.
    if (!q || !q->active())
        throw AbortError();

    TKQThread progress;
    progress.setCaption(QStringLiteral("正在调价，请稍候......"));
    progress.setProgressBar1(true);
    progress.SetMax1(q->recordCount());
    progress.Start();
    q->first();
    q->disableControls();
    // Holding the exception lets the code after the loop run on failure as well: controls enabled,
    // progress stopped, transaction ended.
    std::exception_ptr failure;
    // The rooms go in one transaction, each under its own savepoint: a failing room is
    // undone alone, and the rooms before it are committed with their new prices.
    const QString db = q->databaseName();
    // When a transaction is already open on this database, this run joins it and leaves both its
    // start and its commit to whoever opened it.
    const bool ownTransaction = !transactionActive(db);
    try {
        if (ownTransaction)
            beginTransaction(db);
        // Each room writes and tests the columns its new price changes.
        const RoomSavesRun savesRun(q, RoomSavesRun::ChangedColumnsOnly);
        // savesRun lives until the end of the try block, so it is gone before the commit below,
        // whether the loop finishes or throws.
        int k = 0;
        while (!q->eof() && !q->isEmpty()) {
            progress.ShowPosition1Every(++k, kBatchPollMs);
            adjustRoom(w, a, p);
            q->next();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    q->enableControls();
    progress.Stop();
    // A row still in edit counts as a failure even when nothing was thrown.
    const bool failed = failure || q->isEditing();
    // The failing room goes back to what is stored; the rooms before it keep their new prices.
    if (failed && (q->isEditing() || q->updatesPending()))
        q->CancelRecord();
    // Comes after CancelRecord, so the unfinished changes of the failing room are dropped before
    // the finished rooms are committed.
    if (ownTransaction && transactionActive(db)) {
        try {
            CommitRoomSaves(q); // when it fails nothing is kept: the grid reads the stored prices again
        } catch (...) {
            // The first error is the one reported; a commit error is kept only if the loop had
            // none.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failed || failure) {
        ShowPromptMsg(QStringLiteral("房产调价价格数据修改过程发生错误"));
        try {
            // Rethrown only to sort it by type. When a row was left in edit without an exception,
            // the message above is all the user sees.
            if (failure)
                std::rethrow_exception(failure);
        } catch (const AbortError &) {
            // the refusal was told already
        } catch (...) {
            reportControlError(this, std::current_exception());
        }
        // The window stays open after a failure; only a complete run closes it with Accepted.
        return;
    }
    ShowPromptMsg(QStringLiteral("房产调价价格数据修改完成"));
    CloseWithResult(QDialog::Accepted);
}

VELMORA_REGISTER_KIND(velmora::kinds::MoveRoomPrice, TMoveRoomPriceForm);

} // namespace velmora
