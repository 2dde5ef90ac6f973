/*
 * Lists the room statuses in a grid coloured by each row's own status colour, and offers that list
 * as a chooser. describeStatuses sets up the table's description, the statement, the grid and the
 * layout; it leaves the query closed, so the calling constructor opens it afterwards. While the
 * grid paints, a handler reads the colour text of the row being drawn and turns it into cell
 * colours.
 */
#include "SelectRoomStatusFormUnit.h"

#include "ColorCodec.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"

#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

TFieldsDataArray statusColumns()
{
    // STATUS_COLOR is hidden as a column, yet its value still reaches the screen as the colour of
    // the row.
    return {
        {.FieldName = "ROOM_STATUS", .Caption = "房产状态", .DataType = "C", .Width = 12, .Required = true},
        {.FieldName = "STATUS_TYPE", .Caption = "状态类别", .DataType = "C", .Width = 10, .Required = true},
        {.FieldName = "STATUS_COLOR", .Caption = "状态颜色", .DataType = "C", .Width = 12, .Visible = false},
        {.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 30},
        {.FieldName = "CREATE_NAME", .DataType = "C", .Width = 10},
        {.FieldName = "CREATE_DATE", .DataType = "D", .Width = 12},
        {.FieldName = "EDIT_NAME", .DataType = "C", .Width = 10},
        {.FieldName = "EDIT_DATE", .DataType = "D", .Width = 12},
        {.FieldName = "ROOM_STATUS_ID", .Caption = "纪录编号", .DataType = "C", .Width = 16, .Required = true,
         .Visible = false},
        {.FieldName = "STATUS_ORDER", .Caption = "序号", .DataType = "N", .Width = 4, .Visible = false},
    };
}

} // namespace

// Missing colours come back as a default QColor, which is invalid, so callers test isValid()
// instead of handling an optional.
QColor RoomStatusColor(const QString &text) { return ColorFromText(text).value_or(QColor()); }

TRoomStatusListForm::TRoomStatusListForm(QWidget *owner) : TKQBasePopForm(owner)
{
    resize(640, 400);
    button_find->hide();
    Button_Print->hide();
    // The entries are cleared as well, so code working through StandardButtons finds no such
    // button instead of a hidden one.
    StandardButtons.Find = nullptr;
    StandardButtons.Print = nullptr;

}

void TRoomStatusListForm::describeStatuses(const QList<TEditorData> &editors, QWidget *panel)
{
    Query->setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    describe({.Table = "KQ_ROOM_STATUS_TABLE",
              .Fields = statusColumns(),
              .Unique = {{.Columns = {"ROOM_STATUS"}, .Message = "已有该名称的房屋状态,房屋状态名称重复"},
                         {.Columns = {"ROOM_STATUS_ID"}, .Message = "纪录编号重复"}},
              .Editors = editors,
              .Across = 2},
             panel);
    FieldsData = describedFields();
    DBGrid1 = Query->MakeListGrid(Panel1, DS, QStringLiteral("DBGrid1"));
    Query->setSqlText(QStringLiteral("SELECT  *  FROM  KQ_ROOM_STATUS_TABLE ORDER BY STATUS_TYPE,ROOM_STATUS"));

    // A row with a colour of its own is drawn on it with the window text; the
    // chooser's selected row keeps the highlight and shows the colour as its text.
    DBGrid1->OnApplyCellAttr = [this](TKQNDBGrid *grid, Field *, TCellCanvas &canvas, const TGridDrawState &state) {
        // valueAt(state.row) reads the row being painted, not the query's current row. Without a
        // dataset or the column the colour stays invalid and the canvas is left as it came.
        Field *f = grid->dataset() ? grid->dataset()->findField(QStringLiteral("STATUS_COLOR")) : nullptr;
        const QColor c = f ? RoomStatusColor(f->valueAt(state.row).toString()) : QColor();
        if (!c.isValid())
            return;
        // ColourSelectedText is read at each paint through the captured form, not when the handler
        // is set.
        if (ColourSelectedText && state.selected) {
            canvas.fontColor = c;
            return;
        }
        canvas.brushColor = c;
        canvas.fontColor = grid->palette().color(QPalette::Text);
    };
    // A double click presses OK, so both ways of choosing run the same handler.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { clickByKey(button_Ok); });

    auto *lay = new QVBoxLayout(Panel1);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(DBGrid1, 1);
    if (panel)
        lay->addWidget(panel);
}

TSelectRoomStatusForm::TSelectRoomStatusForm(QWidget *owner) : TRoomStatusListForm(owner)
{
    setObjectName(QStringLiteral("SelectRoomStatusForm"));
    setWindowTitle(QStringLiteral("房产状态选择窗口"));
    ColourSelectedText = true;
    describeStatuses({}, nullptr);
    // No program: adding, editing and deleting stay off; only the choice is offered.
    for (QPushButton *b : {Button_add, button_edit, button_delete, button_save, button_cancel})
        b->hide();
    // Opened last, because describeStatuses has to set the database and the statement first.
    Query->OpenQuery();
}

} // namespace velmora
