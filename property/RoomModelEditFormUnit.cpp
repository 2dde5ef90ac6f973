/*
 * Lists and edits the house types of one project and keeps its three areas in step while one of
 * them is typed. takeRequest must run before FormShow, which binds ProjectRecordId into the list
 * query; new rows take their project key from the same member. The constructor describes columns
 * and editors, then hooks insert, delete, picture and typing handlers onto the shared Query. Edits
 * are written to Query's fields, a save raises ModelsChanged, and RoomModelOf turns the current
 * row into the choice that an opener reads.
 */
#include "RoomModelEditFormUnit.h"

#include "AttachmentFormsUnit.h"
#include "DBControls.h"
#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQLEditUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "ByteWidth.h"
#include "Prompt.h"
#include "SelectEditFormUnit.h"
#include "SelectItemUnit.h"
#include "PopupParts.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kTable = QStringLiteral("KQ_ROOM_MODEL_TABLE");

// Looks the field up in the configured room captions and falls back to the given UTF-8 text when
// there is no entry. modelColumns() calls it while the window is built, so a caption changed later
// shows only in a new window.
QString areaCaption(const char *field, const char *fallback)
{
    return G().RoomFieldCaption.value(QLatin1String(field), QString::fromUtf8(fallback));
}

// Takes the text on screen rather than the dataset field, so AreaTyped calculates with what the
// user has typed so far.
Decimal boxNumber(const QLineEdit *box) { return StrToMoney(box->text()); }

// The two record ids are hidden but required, so something other than the user must fill them: the
// AfterInsert handler sets REGION_RECORD_ID and the Insert rule given to describe() covers
// MODEL_RECORD_ID. The three SURVEY_ areas appear as columns only; the constructor gives them no
// editor.
TFieldsDataArray modelColumns()
{
    return {
        {.FieldName = "ROOM_MODEL", .Caption = "户型", .DataType = "C", .Width = 16, .Required = true, .FindKind = "T"},
        {.FieldName = "ROOM_FORMAT", .Caption = "房间结构", .DataType = "C", .Width = 16},
        {.FieldName = "PUBLIC_AREA", .Caption = areaCaption("PUBLIC_AREA", "公摊面积"), .DataType = "N", .Width = 10},
        {.FieldName = "INSIDE_AREA", .Caption = areaCaption("INSIDE_AREA", "套内面积"), .DataType = "N", .Width = 10},
        {.FieldName = "BUILD_AREA", .Caption = areaCaption("BUILD_AREA", "建筑面积"), .DataType = "N", .Width = 10},
        {.FieldName = "SURVEY_PUBLIC_AREA", .Caption = "实测公摊面积", .DataType = "N", .Width = 10},
        {.FieldName = "SURVEY_INSIDE_AREA", .Caption = "实测套内面积", .DataType = "N", .Width = 10},
        {.FieldName = "SURVEY_BUILD_AREA", .Caption = "实测建筑面积", .DataType = "N", .Width = 10},
        {.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 20},
        {.FieldName = "CREATE_NAME", .DataType = "C", .Width = 10, .FindKind = "T"},
        {.FieldName = "CREATE_DATE", .DataType = "D", .Width = 12, .FindKind = "D"},
        {.FieldName = "EDIT_NAME", .DataType = "C", .Width = 10, .FindKind = "T"},
        {.FieldName = "EDIT_DATE", .DataType = "D", .Width = 12, .FindKind = "D"},
        {.FieldName = "REGION_RECORD_ID", .Caption = "REGION_RECORD_ID", .DataType = "C", .Required = true, .Visible = false},
        {.FieldName = "MODEL_RECORD_ID", .Caption = "MODEL_RECORD_ID", .DataType = "C", .Required = true, .Visible = false},
    };
}

} // namespace

// One string serves the whole process and is handed out by reference, so the order FormShow stores
// here holds for later windows too.
QString &RoomModelOrder()
{
    static QString order;
    return order;
}

// Copies the current row as name and text pairs, so the result stays usable after the dataset
// moves or closes. A null, closed or empty dataset gives nullopt. A column the dataset lacks is
// skipped, so callers must look pairs up by name and not by position.
std::optional<ChosenRoomModel> RoomModelOf(const Dataset *models)
{
    if (!models || !models->active() || models->isEmpty())
        return std::nullopt;
    ChosenRoomModel m;
    for (const char *c : {"MODEL_RECORD_ID", "ROOM_MODEL", "PUBLIC_AREA", "INSIDE_AREA", "BUILD_AREA"})
        if (const Field *f = models->findField(QLatin1String(c)))
            m.Columns.append({QLatin1String(c), f->asString()});
    return m;
}

std::optional<ChosenRoomModel> TRoomModelEditForm::currentRoomModel() const { return RoomModelOf(Query); }

TRoomModelEditForm::TRoomModelEditForm(QWidget *owner) : TKQBasePopForm(owner)
{
    setObjectName(QStringLiteral("RoomModelEditForm"));
    setWindowTitle(QStringLiteral("户型资料录入编辑窗口"));
    resize(780, 520);
    Query->setDatabaseName(kDb);
    Query->SqlType = G().CurrentSqlType;

    // The editors above the list of the project's models.
    Label1 = MakeTitleLabel(Panel1, QStringLiteral("Label1"), 726);
    auto *editors = new QWidget(Panel1);
    editors->setObjectName(QStringLiteral("PanelEditors"));
    // This layout stacks Panel1 from top to bottom in the order of the addWidget calls: title,
    // editors, then the grid once it has been made.
    auto *lay = new QVBoxLayout(Panel1);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Label1);
    lay->addWidget(editors);

    const QString area = QStringLiteral("平米");
    // Creates the editors and fills the member pointers through Into, so it has to run before the
    // area boxes are connected at the end of the constructor. With three editors across, the six
    // of them take two rows.
    describe({.Table = kTable,
              .Fields = modelColumns(),
              .Unique = {{.Columns = {"MODEL_RECORD_ID"}, .Message = "纪录编号重复"}},
              .Insert = {{.FieldName = "MODEL_RECORD_ID", .Kind = "T", .Prefix = "M", .Length = 12}},
              .Editors = {{.FieldName = "ROOM_MODEL", .Name = "DBEditModel", .Caption = "户型", .Into = Into(DBEditModel)},
                          {.FieldName = "ROOM_FORMAT", .Name = "DBEditFormat", .Caption = "房间结构",
                           .Button = Pick{.Choose = [this] { return PickFormat(); }, .EmptyOnly = true},
                           .Into = Into(DBEditFormat)},
                          {.FieldName = "PUBLIC_AREA", .Name = "DBEditPublic", .Caption = "公摊面积", .MaxLength = 12,
                           .Into = Into(DBEditPublic), .Unit = area},
                          {.FieldName = "INSIDE_AREA", .Name = "DBEditInside", .Caption = "套内面积", .MaxLength = 12,
                           .Into = Into(DBEditInside), .Unit = area},
                          {.FieldName = "BUILD_AREA", .Name = "DBEditBuild", .Caption = "建筑面积", .MaxLength = 12,
                           .Into = Into(DBEditBuild), .Unit = area},
                          {.FieldName = "NOTE", .Name = "DBEditNote", .Caption = "备注", .Into = Into(DBEditNote)}},
              .Across = 3},
             editors);
    editorGrid()->setContentsMargins(0, 0, 0, 0);
    // ProjectRecordId is read when a row is inserted, not when the handler is set, so it may still
    // be empty during construction. Without this key a new model would not match the project
    // filter of the list query.
    Query->setHandler(DatasetEvent::AfterInsert, [this](Dataset *) {
        Query->fieldByName(QStringLiteral("REGION_RECORD_ID"))->setAsString(ProjectRecordId);
    });
    Query->setHandler(DatasetEvent::BeforeDelete, [this](Dataset *) { BeforeDelete(); });
    DBGrid1 = Query->MakeListGrid(Panel1, DS, QStringLiteral("DBGrid1"));
    // Stretch 1 gives the grid the height left over; the title and the editors are added without
    // stretch.
    lay->addWidget(DBGrid1, 1);

    // The bar: add, edit, delete, pictures, save, cancel, OK and close.
    Button_add->setText(QStringLiteral("新增[F5]"));
    button_picture = KQBarButton(Panel2, "button_picture", QStringLiteral("户型图片"));
    KQLeaveOutButtons(this, DS, {button_find, Button_Print});
    // The cast is unchecked: Panel2 must already have a QHBoxLayout from the base form. The
    // buttons then stand in the order of the loop below.
    auto *bar = static_cast<QHBoxLayout *>(Panel2->layout());
    for (QPushButton *b : {Button_add, button_edit, button_delete, button_picture, button_save, button_cancel, button_Ok,
                           button_close})
        bar->addWidget(b);
    DS->SpeedButton1 = button_picture;
    setClickHandler(button_picture, [this](QObject *) { ShowPictures(); });
    // A double click goes through the OK button instead of closing the window itself, so both ways
    // of choosing a model share one path.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { clickByKey(button_Ok); });

    // The areas follow each other while the user types one of them.
    for (TKQLDBComboEdit *box : {DBEditPublic, DBEditInside, DBEditBuild})
        connect(box, &QLineEdit::textEdited, this, [this, box] { guardControl(this, [this, box] { AreaTyped(box); }); });
}

// An edit still open is cancelled before the query closes, so destroying the window drops unsaved
// input.
TRoomModelEditForm::~TRoomModelEditForm()
{
    if (Query->isEditing())
        Query->cancel();
    Query->close();
}

void TRoomModelEditForm::FormShow()
{
    TKQBasePopForm::FormShow();
    Label1->setText(ProjectName);
    // The user is asked only while no order is stored. An answer other than 1 or 2 leaves it
    // empty: the list then opens without ORDER BY and the question comes again at the next
    // showing.
    if (RoomModelOrder().isEmpty()) {
        const int c = SelectOneOfTwoDefault(1, QStringLiteral("按户型名称排序"), QStringLiteral("按户型建筑面积排序"),
                                            QStringLiteral("户型排序方式选择"));
        if (c == 1)
            RoomModelOrder() = QStringLiteral(" ORDER BY ROOM_MODEL");
        else if (c == 2)
            RoomModelOrder() = QStringLiteral(" ORDER BY BUILD_AREA");
    }
    // FormShow may run more than once, so the old result is closed before the statement and its
    // parameter are replaced.
    Query->CloseQuery();
    // The order clause is one of two fixed texts and can be appended as SQL, while the project id
    // goes in as a bound parameter.
    Query->setSql({QStringLiteral("SELECT  *  FROM  KQ_ROOM_MODEL_TABLE WHERE REGION_RECORD_ID = :PROJECT"), RoomModelOrder()});
    Query->setParam(QStringLiteral("PROJECT"), ProjectRecordId);
    Query->OpenQuery();
}

void TRoomModelEditForm::button_saveClick(QObject *sender)
{
    TKQBasePopForm::button_saveClick(sender);
    // Set after the base save has returned, so a save that ends in an exception does not report a
    // change to the opener.
    ModelsChanged = true;
}

// Returns true only when a value was written to ROOM_FORMAT. Edit mode is tested after the chooser
// has closed, because the field can be set only while the row is being edited.
bool TRoomModelEditForm::PickFormat()
{
    const auto chosen = PickEditTableValue(this, QStringLiteral("ROOM_FORMAT"), QStringLiteral("房间结构"),
                                           QStringLiteral("KQ_ROOM_FORMAT_TABLE"), Rights);
    if (!chosen || !Query->isEditing())
        return false;
    Query->fieldByName(QStringLiteral("ROOM_FORMAT"))->setAsString(*chosen);
    return true;
}

// Keeps build = public + inside. With inside 80, typing public 20 sets build to 100; typing build
// 105 then sets public to 25, so inside is the area that stays fixed. While the other operand is
// zero nothing is derived, and a value already in the target field stays. The focus test limits
// this to the box the user is typing in.
void TRoomModelEditForm::AreaTyped(TKQLDBComboEdit *box)
{
    if (!Query->isEditing() || !box->hasFocus())
        return;
    const Decimal pub = boxNumber(DBEditPublic);
    const Decimal inside = boxNumber(DBEditInside);
    if (box == DBEditPublic && !inside.isZero())
        Query->fieldByName(QStringLiteral("BUILD_AREA"))->setAsString((pub + inside).toString());
    else if (box == DBEditInside && !pub.isZero())
        Query->fieldByName(QStringLiteral("BUILD_AREA"))->setAsString((pub + inside).toString());
    else if (box == DBEditBuild && !inside.isZero())
        Query->fieldByName(QStringLiteral("PUBLIC_AREA"))->setAsString((boxNumber(DBEditBuild) - inside).toString());
}

void TRoomModelEditForm::ShowPictures()
{
    // The request below reads its ids from the current row, so there must be one.
    if (!Query->active() || Query->isEmpty())
        return;
    OpenWindow(kinds::SelectRoomModelPicture, this,
               AttachmentRequest{.OwnerRecordId = Query->fieldByName(QStringLiteral("MODEL_RECORD_ID"))->asString(),
                                 .ModelName = Query->fieldByName(QStringLiteral("ROOM_MODEL"))->asString().trimmed(),
                                 .ProjectName = ProjectName,
                                 .Rights = Rights},
               {.Before = [](QWidget *w) { w->raise(); }, .Foreground = false});
}

// Runs inside the delete's transaction: a refusal or failure keeps the model and its pictures.
void TRoomModelEditForm::BeforeDelete()
{
    const QString id = Query->fieldByName(QStringLiteral("MODEL_RECORD_ID"))->asString();
    // Rooms refer to a model by its id, so a single room using it is enough to refuse the delete.
    if (GetSQLValueStr(kDb, QStringLiteral("SELECT Count(MODEL_RECORD_ID) FROM KQ_ROOM_TABLE WHERE MODEL_RECORD_ID = ?"), {id})
            .toLongLong() > 0) {
        ShowPromptMsg(QStringLiteral("有该户型的房屋记录，不能删除该户型"));
        // The exception is what stops the delete; returning after the message would let it go on.
        throw AbortError();
    }
    // The order matters. The second statement finds detail rows by their missing master row, so
    // the masters must go first; the other way round this model's details would still have masters
    // and stay behind. It removes every detail row without a master, not just those of this model.
    // If the first statement fails, && skips the second.
    const bool done =
        ExecSQL(kDb, QStringLiteral("DELETE FROM KQ_MODEL_MASTER_PICTURE_TABLE WHERE  MODEL_RECORD_ID = ?"), {id}) &&
        ExecSQL(kDb, QStringLiteral("DELETE FROM KQ_MODEL_DETAIL_PICTURE_TABLE WHERE NOT (PICTURE_RECORD_ID IN(SELECT "
                                    "PICTURE_RECORD_ID FROM KQ_MODEL_MASTER_PICTURE_TABLE))"));
    if (!done) {
        ShowPromptMsg(QStringLiteral("户型图片删除过程发生错误"));
        throw AbortError();
    }
}

VELMORA_REGISTER_KIND(velmora::kinds::RoomModelEdit, TRoomModelEditForm);

} // namespace velmora
