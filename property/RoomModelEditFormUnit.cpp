#include "RoomModelEditFormUnit.h"

#include "AttachmentFormsUnit.h"
#include "DBControls.h"
#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQEditorFactory.h"
#include "KQFun.h"
#include "KQFunMoney.h"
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
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kTable = QStringLiteral("KQ_ROOM_MODEL_TABLE");

QString areaCaption(const char *field, const char *fallback)
{
    return G().RoomFieldCaption.value(QLatin1String(field), QString::fromUtf8(fallback));
}

Decimal boxNumber(const QLineEdit *box) { return StrToMoney(box->text()); }

} // namespace

QString &RoomModelOrder()
{
    static QString order;
    return order;
}

TRoomModelEditForm::TRoomModelEditForm(QWidget *owner) : TKQBasePopForm(owner)
{
    setObjectName(QStringLiteral("RoomModelEditForm"));
    setWindowTitle(QStringLiteral("户型资料录入编辑窗口"));
    resize(780, 520);

    m_fields = MakeFieldsData({
        {.FieldName = "ROOM_MODEL", .Caption = "户型", .DataType = "C", .Width = 16, .Required = true, .FindKind = "T"},
        {.FieldName = "ROOM_FORMAT", .Caption = "房间结构", .DataType = "C", .Width = 16},
        {.FieldName = "PUBLIC_AREA", .Caption = areaCaption("PUBLIC_AREA", "公摊面积"), .DataType = "N", .Width = 10},
        {.FieldName = "INSIDE_AREA", .Caption = areaCaption("INSIDE_AREA", "套内面积"), .DataType = "N", .Width = 10},
        {.FieldName = "BUILD_AREA", .Caption = areaCaption("BUILD_AREA", "建筑面积"), .DataType = "N", .Width = 10},
        {.FieldName = "SURVEY_PUBLIC_AREA", .Caption = "实测公摊面积", .DataType = "N", .Width = 10},
        {.FieldName = "SURVEY_INSIDE_AREA", .Caption = "实测套内面积", .DataType = "N", .Width = 10},
        {.FieldName = "SURVEY_BUILD_AREA", .Caption = "实测建筑面积", .DataType = "N", .Width = 10},
        {.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 20},
        {.FieldName = "CREATE_NAME", .Caption = "建档人员", .DataType = "C", .Width = 10, .FindKind = "T"},
        {.FieldName = "CREATE_DATE", .Caption = "建档日期", .DataType = "D", .Width = 12, .FindKind = "D"},
        {.FieldName = "EDIT_NAME", .Caption = "修改人员", .DataType = "C", .Width = 10, .FindKind = "T"},
        {.FieldName = "EDIT_DATE", .Caption = "修改日期", .DataType = "D", .Width = 12, .FindKind = "D"},
        {.FieldName = "REGION_RECORD_ID", .Caption = "REGION_RECORD_ID", .DataType = "C", .Required = true, .Visible = false},
        {.FieldName = "MODEL_RECORD_ID", .Caption = "MODEL_RECORD_ID", .DataType = "C", .Required = true, .Visible = false},
    });
    Query->setDatabaseName(kDb);
    Query->SqlType = G().CurrentSqlType;
    Query->UseTable(kTable, UpdateSQL1);
    Query->SetFieldsData(m_fields);
    Query->SetCheckData({{.SQLPrefix = "SELECT MODEL_RECORD_ID FROM KQ_ROOM_MODEL_TABLE WHERE ",
                          .Keys = {{{.FieldName = "MODEL_RECORD_ID", .KeyName = "MODEL_RECORD_ID", .DataType = "C"}}},
                          .FocusField = "MODEL_RECORD_ID",
                          .Message = "纪录编号重复",
                          .Unique = true}});
    Query->setHandler(DatasetEvent::AfterInsert, [this](Dataset *) {
        Query->fieldByName(QStringLiteral("REGION_RECORD_ID"))->setAsString(ProjectRecordId);
    });
    Query->setHandler(DatasetEvent::BeforeDelete, [this](Dataset *) { BeforeDelete(); });

    // The editors above the list of the project's models.
    Label1 = MakeTitleLabel(Panel1, QStringLiteral("Label1"), 726);
    const TKQEditorFactory factory(DS, kTable, m_fields);
    DBEditModel = factory.makeEditor({.FieldName = "ROOM_MODEL", .Name = "DBEditModel"}, Panel1);
    DBEditFormat = new TKQDBComboEdit(Panel1);
    DBEditFormat->setObjectName(QStringLiteral("DBEditFormat"));
    DBEditFormat->setDataSource(DS);
    DBEditFormat->setDataField(QStringLiteral("ROOM_FORMAT"));
    DBEditFormat->setGlyphKind(gkEllipsis);
    limitBytes(DBEditFormat, factory.byteLimit(QStringLiteral("ROOM_FORMAT")));
    DBEditPublic = MakeUnitEdit(Panel1, DS, QStringLiteral("PUBLIC_AREA"), QStringLiteral("DBEditPublic"), QStringLiteral("平米"), 12);
    DBEditInside = MakeUnitEdit(Panel1, DS, QStringLiteral("INSIDE_AREA"), QStringLiteral("DBEditInside"), QStringLiteral("平米"), 12);
    DBEditBuild = MakeUnitEdit(Panel1, DS, QStringLiteral("BUILD_AREA"), QStringLiteral("DBEditBuild"), QStringLiteral("平米"), 12);
    DBEditNote = factory.makeEditor({.FieldName = "NOTE", .Name = "DBEditNote"}, Panel1);
    auto *grid = new QGridLayout;
    const QList<QPair<QString, QWidget *>> boxes = {{QStringLiteral("户型"), DBEditModel},
                                                   {QStringLiteral("房间结构"), DBEditFormat},
                                                   {QStringLiteral("公摊面积"), DBEditPublic},
                                                   {QStringLiteral("套内面积"), DBEditInside},
                                                   {QStringLiteral("建筑面积"), DBEditBuild},
                                                   {QStringLiteral("备注"), DBEditNote}};
    for (int i = 0; i < boxes.size(); ++i) {
        auto *label = new QLabel(boxes[i].first, Panel1);
        label->setObjectName(QStringLiteral("Label_") + boxes[i].second->objectName());
        grid->addWidget(label, i / 3, (i % 3) * 2);
        grid->addWidget(boxes[i].second, i / 3, (i % 3) * 2 + 1);
    }
    DBGrid1 = Query->MakeListGrid(Panel1, DS, QStringLiteral("DBGrid1"));
    auto *lay = new QVBoxLayout(Panel1);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Label1);
    lay->addLayout(grid);
    lay->addWidget(DBGrid1, 1);

    // The bar: add, edit, delete, pictures, save, cancel, OK and close.
    Button_add->setText(QStringLiteral("新增[F5]"));
    button_picture = KQBarButton(Panel2, "button_picture", QStringLiteral("户型图片"));
    KQLeaveOutButtons(this, DS, {button_find, Button_Print});
    auto *bar = static_cast<QHBoxLayout *>(Panel2->layout());
    for (QPushButton *b : {Button_add, button_edit, button_delete, button_picture, button_save, button_cancel, button_Ok,
                           button_close})
        bar->addWidget(b);
    DS->SpeedButton1 = button_picture;
    setClickHandler(button_picture, [this](QObject *) { ShowPictures(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { clickByKey(button_Ok); });

    // The room structure from its value list: the box's button, or Enter in the empty box.
    connect(DBEditFormat, &TKQCustomComboEdit::OnButtonClick, this, [this] { guardControl(this, [this] { PickFormat(); }); });
    DBEditFormat->OnSelect = [this](bool &keepFocus) {
        if (!Query->isEditing() || !DBEditFormat->text().trimmed().isEmpty())
            return;
        keepFocus = true;
        PickFormat();
    };
    // The areas follow each other while the user types one of them.
    for (TKQLDBComboEdit *box : {DBEditPublic, DBEditInside, DBEditBuild})
        connect(box, &QLineEdit::textEdited, this, [this, box] { guardControl(this, [this, box] { AreaTyped(box); }); });
}

TRoomModelEditForm::~TRoomModelEditForm()
{
    if (Query->isEditing())
        Query->cancel();
    Query->close();
}

void TRoomModelEditForm::FormShow()
{
    TKQBasePopForm::FormShow();
    Query->SetInsertData({{.FieldName = "MODEL_RECORD_ID", .Kind = "T", .Prefix = "M", .Length = 12}});
    Label1->setText(ProjectName);
    if (RoomModelOrder().isEmpty()) {
        const int c = SelectOneOfTwoDefault(1, QStringLiteral("按户型名称排序"), QStringLiteral("按户型建筑面积排序"),
                                            QStringLiteral("户型排序方式选择"));
        if (c == 1)
            RoomModelOrder() = QStringLiteral(" ORDER BY ROOM_MODEL");
        else if (c == 2)
            RoomModelOrder() = QStringLiteral(" ORDER BY BUILD_AREA");
    }
    Query->CloseQuery();
    Query->setSql({QStringLiteral("SELECT  *  FROM  KQ_ROOM_MODEL_TABLE WHERE REGION_RECORD_ID = :PROJECT"), RoomModelOrder()});
    Query->setParam(QStringLiteral("PROJECT"), ProjectRecordId);
    Query->OpenQuery();
}

void TRoomModelEditForm::button_saveClick(QObject *sender)
{
    TKQBasePopForm::button_saveClick(sender);
    ModelsChanged = true;
}

void TRoomModelEditForm::PickFormat()
{
    if (!Query->isEditing())
        return;
    const auto chosen = PickEditTableValue(this, QStringLiteral("ROOM_FORMAT"), QStringLiteral("房间结构"),
                                           QStringLiteral("KQ_ROOM_FORMAT_TABLE"), Rights);
    if (!chosen || !Query->isEditing())
        return;
    Query->fieldByName(QStringLiteral("ROOM_FORMAT"))->setAsString(*chosen);
    DBEditPublic->setFocus();
}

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
    if (!Query->active() || Query->isEmpty())
        return;
    TSelectRoomModelPictureForm pictures(this);
    pictures.Rights = Rights;
    pictures.OwnerRecordId = Query->fieldByName(QStringLiteral("MODEL_RECORD_ID"))->asString();
    pictures.ModelName = Query->fieldByName(QStringLiteral("ROOM_MODEL"))->asString().trimmed();
    pictures.ProjectName = ProjectName;
    pictures.raise();
    DialogRunner::exec(&pictures);
}

// Runs inside the delete's transaction: a refusal or failure keeps the model and its pictures.
void TRoomModelEditForm::BeforeDelete()
{
    const QString id = Query->fieldByName(QStringLiteral("MODEL_RECORD_ID"))->asString();
    if (GetSQLValueStr(kDb, QStringLiteral("SELECT Count(MODEL_RECORD_ID) FROM KQ_ROOM_TABLE WHERE MODEL_RECORD_ID = ?"), {id})
            .toLongLong() > 0) {
        ShowPromptMsg(QStringLiteral("有该户型的房屋记录，不能删除该户型"));
        throw AbortError();
    }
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
