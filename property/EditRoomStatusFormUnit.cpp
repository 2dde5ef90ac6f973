/*
 * Maintains the list of room statuses, with a colour picker beside the data-bound boxes. The
 * constructor builds the controls, hooks the query's events and only then opens it, so that
 * scrolling, field changes and state changes keep the colour box and the category control in step.
 * Before a post the category is checked and turned into a sort order; before a delete the room
 * table is searched for rows using the status. Both checks refuse by showing a message and
 * throwing AbortError.
 */
#include "EditRoomStatusFormUnit.h"

#include "ColorCodec.h"
#include "DBControls.h"
#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Shared by the order list, the combo box and the check before posting, which compare it as exact
// text.
const QString kInitial = QStringLiteral("初始状态");

// The order of a category: 1 initial, 2 intermediate, 3 final.
int orderOf(const QString &category)
{
    // The position in this list gives the order: "完成状态" is at index 2 and yields 3, while a text
    // not listed gives index -1 and yields 0. The combo box must offer the same three texts, or a
    // chosen category would be stored with order 0.
    static const QStringList order{kInitial, QStringLiteral("中间状态"), QStringLiteral("完成状态")};
    const int i = order.indexOf(category.trimmed());
    return i < 0 ? 0 : i + 1;
}

} // namespace

TEditRoomStatusForm::TEditRoomStatusForm(QWidget *owner) : TRoomStatusListForm(owner)
{
    setObjectName(QStringLiteral("EditRoomStatusForm"));
    setWindowTitle(QStringLiteral("房屋状态录入编辑选择窗口"));
    ComposeName = QStringLiteral("基本数据录入编辑");
    ProgramName = QStringLiteral("房产状态颜色录入编辑");
    resize(680, 480);
    Query->SetInsertData({{.FieldName = "ROOM_STATUS_ID", .Kind = "T", .Prefix = "S"}});

    auto *panel = new QFrame(Panel1);
    panel->setObjectName(QStringLiteral("Panel3"));
    // The category is shown as text while browsing and chosen from the list while editing.
    describeStatuses({{.FieldName = "ROOM_STATUS", .Name = "DBEdit1", .Caption = "房屋状态", .Into = Into(DBEdit1)},
                      {.FieldName = "STATUS_TYPE", .Name = "DBEdit2", .Into = Into(DBEdit2)},
                      {.FieldName = "STATUS_TYPE", .Name = "DBComboBox1",
                       .Items = {kInitial, QStringLiteral("中间状态"), QStringLiteral("完成状态")},
                       .Into = Into(DBComboBox1), .SamePlace = true},
                      {.Name = "ColorBox", .Caption = "状态颜色", .Make = [this](QWidget *p) { return colourPicker(p); }},
                      {.FieldName = "NOTE", .Name = "DBEdit3", .Into = Into(DBEdit3)}},
                     panel);
    setControlTag(DBEdit2, 3);
    DBEdit2->setDataReadOnly(true);
    DBEdit2->setFocusPolicy(Qt::NoFocus);

    Query->setHandler(DatasetEvent::BeforePost, [this](Dataset *) { checkBeforePost(); });
    Query->setHandler(DatasetEvent::BeforeDelete, [this](Dataset *) { checkBeforeDelete(); });
    connect(ColorButton, &QToolButton::clicked, this, [this] { chooseColor(); });
    connect(Query, &Dataset::scrolled, this, [this] { showColor(); });
    connect(Query, &Dataset::fieldChanged, this, [this] { showColor(); });
    connect(DS, &DataSource::stateChanged, this, [this] { requestFollowState(); });
    Query->OpenQuery();
    // Called directly so that the controls match the query's state from the start, without waiting
    // for a state change.
    FollowState();
}

QWidget *TEditRoomStatusForm::colourPicker(QWidget *parent)
{
    auto *place = new QWidget(parent);
    ColorBox = new QFrame(place);
    ColorBox->setObjectName(QStringLiteral("ColorBox"));
    ColorBox->setFrameShape(QFrame::StyledPanel);
    // Without this the frame would not paint its Window colour, which is what showColor sets.
    ColorBox->setAutoFillBackground(true);
    ColorBox->setMinimumHeight(DBEdit1->sizeHint().height());
    ColorButton = new QToolButton(place);
    ColorButton->setObjectName(QStringLiteral("ColorButton"));
    ColorButton->setText(QStringLiteral("..."));
    auto *colour = new QHBoxLayout(place);
    colour->setContentsMargins(0, 0, 0, 0);
    colour->addWidget(ColorBox, 1);
    colour->addWidget(ColorButton);
    return place;
}

void TEditRoomStatusForm::FollowState()
{
    const bool editing = Query->isEditing();
    // Exactly one of the two category controls is visible: the read-only text while browsing, the
    // list while editing.
    DBEdit2->setVisible(!editing);
    DBComboBox1->setVisible(editing);
    ColorButton->setEnabled(editing);
    showColor();
}

void TEditRoomStatusForm::showColor()
{
    // With the query closed or empty there is no row to read, so the field stays null and the box
    // falls back to the browse colour, as it does for a text that gives no valid colour.
    Field *f = Query->active() && !Query->isEmpty() ? Query->findField(QStringLiteral("STATUS_COLOR")) : nullptr;
    const QColor c = f ? RoomStatusColor(f->asString()) : QColor();
    QPalette p = ColorBox->palette();
    p.setColor(QPalette::Window, c.isValid() ? c : G().BrowseColor);
    ColorBox->setPalette(p);
}

void TEditRoomStatusForm::chooseColor()
{
    // The colour is written straight into the current record, so that record must already be open
    // for editing.
    if (!Query->isEditing())
        return;
    Field *f = Query->fieldByName(QStringLiteral("STATUS_COLOR"));
    QColorDialog dialog(RoomStatusColor(f->asString()).isValid() ? RoomStatusColor(f->asString()) : G().BrowseColor,
                        this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    // Cancelling the dialog leaves the field as it was.
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    f->setAsString(ColorToText(dialog.selectedColor()));
    showColor();
}

void TEditRoomStatusForm::checkBeforePost()
{
    const QString category = Query->fieldByName(QStringLiteral("STATUS_TYPE"))->asString().trimmed();
    const QString name = DBEdit1->text().trimmed();
    if (category == kInitial) {
        const int others = GetSQLValueFloat(QString::fromLatin1(kMainDatabaseName),
                                            QStringLiteral("SELECT Count(ROOM_STATUS_ID) FROM KQ_ROOM_STATUS_TABLE "
                                                           "WHERE ROOM_STATUS <> ? AND STATUS_TYPE = ?"),
                                            {name, kInitial})
                               .toLongLong();
        if (others > 1) {
            ShowPromptMsg(QStringLiteral("已有状态类别是\"初始状态\"的房屋状态,\"初始状态\"只能有一个"));
            throw AbortError(); // the record stays open
        }
    }
    // The order is derived from the category at every post that gets this far, so it follows a
    // changed category and a value set by hand would be overwritten.
    Query->fieldByName(QStringLiteral("STATUS_ORDER"))->setValue(orderOf(category));
}

void TEditRoomStatusForm::checkBeforeDelete()
{
    const QString id = Query->fieldByName(QStringLiteral("ROOM_STATUS_ID"))->asString().trimmed();
    const qlonglong rooms = GetSQLValueFloat(QString::fromLatin1(kMainDatabaseName),
                                             QStringLiteral("SELECT Count(ROOM_RECORD_ID) FROM KQ_ROOM_TABLE "
                                                            "WHERE ROOM_STATUS_ID = ?"),
                                             {id})
                                .toLongLong();
    // A single room holding this status is enough to refuse; the exception leaves the handler
    // before the delete goes on.
    if (rooms > 0) {
        ShowPromptMsg(QStringLiteral("有该房屋状态的房屋记录，不能删除该房屋状态"));
        throw AbortError();
    }
}

VELMORA_REGISTER_KIND(velmora::kinds::EditRoomStatus, TEditRoomStatusForm);

} // namespace velmora
