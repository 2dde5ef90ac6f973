/*
 * Lists and edits the extras sold with one room, as one form that a TPertainMember turns into the
 * attached rooms or the attached facilities window. The member's names feed the columns, editors,
 * duplicate rule and SQL. RoomDataSet, set by takeRequest before showing, supplies the title, the
 * key that filters the list and the key of new rows. FormShow makes it the query's master when it
 * is a TKQQuery, and button_addClick relies on that to decide who checks for a missing room.
 */
#include "SelectClientRoomPertainFormUnit.h"
#include "SelectClientRoomPertainFacilityFormUnit.h"
#include "SelectClientRoomPertainRoomFormUnit.h"

#include "RightsNames.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"
#include "ByteWidth.h"
#include "DBControls.h"
#include "Database.h"
#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "SelectEditFormUnit.h"
#include "TableStatements.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The key a row gets while its room is itself still being added.
const QString kUnsavedRoomId = QStringLiteral("AB001");

// Member texts hold Chinese captions, so they are decoded as UTF-8 and not as Latin-1.
QString q(const char *s) { return QString::fromUtf8(s); }

// ROOM_RECORD_ID is hidden but required; the AfterInsert handler fills it. The footers work as a
// pair: the label stands under the name and the sum under the price, and PriceSum() reads that
// sum.
TFieldsDataArray pertainColumns(const TPertainMember &member)
{
    // The price: an ordinary money column, wider under the accounting format.
    TFieldsData price{.FieldName = q(member.priceField), .Caption = QStringLiteral("销售价格"), .DataType = "N",
                      .Width = 14, .Required = true, .Footer = QStringLiteral("@Sum"),
                      .DisplayFormat = kMoneyDisplayFormat, .EditFormat = QStringLiteral("######.##")};
    // The accounting format draws the amount in 11 cells, so the column grows from 14 to 21.
    if (G().AccountingMoneyFormat) {
        price.MoneyCells = 1;
        price.MoneyCellCount = 11;
        price.Width = 21;
    }
    return {
        {.FieldName = q(member.nameField), .Caption = q(member.nameCaption), .DataType = "C", .Width = 20,
         .Required = true, .Footer = QStringLiteral("合计:")},
        price,
        {.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 30},
        {.FieldName = "CREATE_NAME", .DataType = "C", .Width = 10},
        {.FieldName = "CREATE_DATE", .DataType = "D", .Width = 12},
        {.FieldName = "EDIT_NAME", .DataType = "C", .Width = 10},
        {.FieldName = "EDIT_DATE", .DataType = "D", .Width = 12},
        {.FieldName = "ROOM_RECORD_ID", .Caption = "ROOM_RECORD_ID", .DataType = "C", .Width = 16, .Required = true,
         .Visible = false},
    };
}

} // namespace

// The form copies this struct, but that copies only the pointers, so the texts must live as long
// as the program, as string literals do.
const TPertainMember kPertainRooms{.formName = kinds::PertainRooms.data(),
                                   .title = "附属房产资料录入编辑窗口",
                                   .table = "KQ_REAL_PERTAIN_ROOM_TABLE",
                                   .nameField = "PERTAIN_ROOM_NAME",
                                   .priceField = "REAL_PERTAIN_ROOM_MONEY",
                                   .nameCaption = "附属房产",
                                   .pickTable = "KQ_PERTAIN_ROOM_NAME_TABLE",
                                   .duplicateMessage = "已有该名称的附属房产,附属房产重复"};
// Same layout with its own table, columns and pick list. A further kind of extra needs another
// such constant and a small subclass, not a change to the form.
const TPertainMember kPertainFacilities{.formName = kinds::PertainFacilities.data(),
                                       .title = "附属设施资料录入编辑窗口",
                                       .table = "KQ_REAL_PERTAIN_FACILITY_TABLE",
                                       .nameField = "PERTAIN_FACILITY_NAME",
                                       .priceField = "REAL_PERTAIN_FACILITY_MONEY",
                                       .nameCaption = "附属设施",
                                       .pickTable = "KQ_PERTAIN_FACILITY_NAME_TABLE",
                                       .duplicateMessage = "已有该名称的附属设施,附属设施重复"};

// `member` is read directly while the window is built; later methods use the copy in m_member, so
// the argument need not outlive this call.
TSelectClientRoomPertainForm::TSelectClientRoomPertainForm(QWidget *owner, const TPertainMember &member)
    : TKQAppPopForm(owner), m_member(member)
{
    setObjectName(q(member.formName));
    setWindowTitle(q(member.title));
    resize(780, 440);
    Query->setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    Query->SqlType = G().CurrentSqlType;
    // The rights come from the opener: no rights of the window's own.
    ComposeName = velmora::rights::SalesGroup;

    // The room, then one row of name, price and note.
    Label1 = new QLabel(Panel3);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFixedWidth(561);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    auto *top = new QGridLayout(Panel3);
    top->setContentsMargins(0, 0, 0, 4);
    top->addWidget(Label1, 0, 0, 1, 6);
    const QString nameField = q(member.nameField);
    // Creates the three editors and fills their pointers through Into. The duplicate rule covers
    // name and room together: "车库" can stand once under each room, but not twice under the same
    // one.
    describe({.Table = q(member.table),
              .Fields = pertainColumns(member),
              .Unique = {{.Columns = {nameField, "ROOM_RECORD_ID"}, .Message = q(member.duplicateMessage)}},
              .Editors = {{.FieldName = nameField, .Name = "KQDBComboEdit1",
                           .Button = Pick{.Choose = [this] { return PickName(); }, .EmptyOnly = true},
                           .Into = Into(KQDBComboEdit1)},
                          {.FieldName = q(member.priceField), .Name = "KQDBEdit1", .Into = Into(KQDBEdit1)},
                          {.FieldName = "NOTE", .Name = "KQDBEdit2", .Into = Into(KQDBEdit2)}},
              .Across = 3});
    for (int column : {1, 3}) // the note takes the width left
        editorGrid()->setColumnStretch(column, 0);

    // The bar: add, edit, delete, save, cancel and close; no find, print or OK.
    for (QPushButton *b : {button_find, Button_Print, button_Ok})
        b->hide();
    // Hiding the buttons does not clear these pointers. StandardButtons and DS each keep their
    // own, so both are reset.
    StandardButtons.Find = nullptr;
    StandardButtons.Print = nullptr;
    StandardButtons.Ok = nullptr;
    DS->Button_Find = nullptr;
    DS->Button_Print = nullptr;
    auto *bar = static_cast<QHBoxLayout *>(Panel2->layout());
    for (QPushButton *b : {button_add, button_edit, button_delete, button_save, button_cancel, button_close})
        bar->addWidget(b);

    // A new row belongs to the room (a room not yet saved gets the placeholder key).
    Query->setHandler(DatasetEvent::AfterInsert, [this](Dataset *) {
        // The placeholder stays when there is no room dataset, when the room is itself in Insert
        // state, or when it has no ROOM_RECORD_ID field. In other cases the row gets the room's
        // real key.
        QString id = kUnsavedRoomId;
        if (RoomDataSet && RoomDataSet->state() != DatasetState::Insert)
            if (Field *f = RoomDataSet->findField(QStringLiteral("ROOM_RECORD_ID")))
                id = f->asString();
        Query->fieldByName(QStringLiteral("ROOM_RECORD_ID"))->setAsString(id);
    });
}

// Unsaved input is dropped: an open edit is cancelled before the query closes.
TSelectClientRoomPertainForm::~TSelectClientRoomPertainForm()
{
    if (Query->isEditing())
        Query->cancel();
    Query->close();
}


bool TSelectClientRoomPertainForm::listEditing() const { return Query->isEditing(); }

// Taken from the grid's footer and not by a query of its own, so it is the total the user sees,
// which needs "@Sum" on the price column.
Decimal TSelectClientRoomPertainForm::PriceSum() const { return DBGrid->FooterSum(q(m_member.priceField)); }

void TSelectClientRoomPertainForm::FormShow()
{
    ReadServerDateTime();
    TKQAppPopForm::FormShow();
    QString roomId;
    QString title;
    // Without an open dataset that has a row, both texts stay empty and the window still opens,
    // with a blank title.
    if (RoomDataSet && RoomDataSet->active() && !RoomDataSet->isEmpty()) {
        // A column missing from the opener's dataset gives an empty text, so differing room
        // queries can be used.
        auto text = [this](const char *name) {
            Field *f = RoomDataSet->findField(QLatin1String(name));
            return f ? f->asString().trimmed() : QString();
        };
        roomId = text("ROOM_RECORD_ID");
        // The two parts are joined without a separator: "A栋" and "301" give "A栋301".
        title = text("HOUSE_ADD") + text("ROOM_ID");
    }
    Label1->setText(title);
    // The room governs new rows and, where its query has status rules, their locks.
    Query->QyMaster = qobject_cast<TKQQuery *>(RoomDataSet.data());
    // The master was set just above and is null when the room dataset is not a TKQQuery. The old
    // result is closed before the statement changes, since the window can be shown again for
    // another room.
    Query->CloseQuery();
    // Table and price column come from the member's constants and can be joined into the SQL; the
    // room key is bound as a parameter.
    Query->setSqlText(QStringLiteral("SELECT * FROM ") + q(m_member.table) +
                      QStringLiteral(" WHERE ROOM_RECORD_ID = :ROOM_RECORD_ID ORDER BY ") + q(m_member.priceField) +
                      QStringLiteral(" DESC"));
    Query->setParam(QStringLiteral("ROOM_RECORD_ID"), roomId);
    Query->OpenQuery();
}

// The check here serves openers whose room dataset is not a TKQQuery, where QyMaster is null. It
// throws before the base class is called, so no insert is started.
void TSelectClientRoomPertainForm::button_addClick(QObject *sender)
{
    // Without a room no row can be added (a room query as master says so itself).
    if (!Query->QyMaster && (!RoomDataSet || !RoomDataSet->active() || RoomDataSet->isEmpty())) {
        ShowPromptMsg(QStringLiteral("主数据库页面没有数据纪录，从数据页面不能有新的纪录"));
        throw AbortError();
    }
    TKQAppPopForm::button_addClick(sender);
}

// The order counts: moving the focus brings the typed text into the field, then the name is
// trimmed, and only then does the base class save. Trimmed later, "车库 " could pass as a different
// name from "车库". A name without outer spaces is not written again.
void TSelectClientRoomPertainForm::button_saveClick(QObject *sender)
{
    Panel2->setFocus(); // the editor with the focus writes its text back first
    // "车库 " and "车库" are one name.
    if (Query->isEditing())
        if (Field *f = Query->findField(q(m_member.nameField)); f && f->asString() != f->asString().trimmed())
            f->setAsString(f->asString().trimmed());
    TKQAppPopForm::button_saveClick(sender);
}

// Returns true only when the name was written. Edit mode is tested after the pick list has closed,
// because the field can be set only while the row is being edited.
bool TSelectClientRoomPertainForm::PickName()
{
    const auto chosen = PickEditTableValue(this, q(m_member.nameField), q(m_member.nameCaption), q(m_member.pickTable), Rights);
    if (!chosen || !listEditing())
        return false;
    Query->fieldByName(q(m_member.nameField))->setAsString(*chosen);
    return true;
}

// The two lists: attached rooms and attached facilities.
TSelectClientRoomPertainRoomForm::TSelectClientRoomPertainRoomForm(QWidget *owner)
    : TSelectClientRoomPertainForm(owner, kPertainRooms)
{
}

TSelectClientRoomPertainFacilityForm::TSelectClientRoomPertainFacilityForm(QWidget *owner)
    : TSelectClientRoomPertainForm(owner, kPertainFacilities)
{
}

} // namespace velmora

using velmora::TSelectClientRoomPertainFacilityForm;
using velmora::TSelectClientRoomPertainRoomForm;
// Registration stands outside the namespace, so the using lines above make the class names visible
// to it.
VELMORA_REGISTER_KIND(velmora::kinds::PertainRooms, TSelectClientRoomPertainRoomForm);
VELMORA_REGISTER_KIND(velmora::kinds::PertainFacilities, TSelectClientRoomPertainFacilityForm);
