#include "EditRoomStatusFormUnit.h"

#include "ColorCodec.h"
#include "DBControls.h"
#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "KQEditorFactory.h"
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

const QString kInitial = QStringLiteral("初始状态");

// The order of a category: 1 initial, 2 intermediate, 3 final.
int orderOf(const QString &category)
{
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

    const TKQEditorFactory editors(DS, QStringLiteral("KQ_ROOM_STATUS_TABLE"), FieldsData);
    auto *panel = new QFrame(Panel1);
    panel->setObjectName(QStringLiteral("Panel3"));
    auto *g = new QGridLayout(panel);
    const TEditorData name{.FieldName = "ROOM_STATUS", .Name = "DBEdit1", .Caption = "房屋状态"};
    const TEditorData type{.FieldName = "STATUS_TYPE", .Name = "DBEdit2"};
    const TEditorData typeList{.FieldName = "STATUS_TYPE", .Name = "DBComboBox1",
                               .Items = {kInitial, QStringLiteral("中间状态"), QStringLiteral("完成状态")}};
    const TEditorData note{.FieldName = "NOTE", .Name = "DBEdit3"};
    DBEdit1 = static_cast<DBEdit *>(editors.makeEditor(name, panel));
    DBEdit2 = static_cast<DBEdit *>(editors.makeEditor(type, panel));
    DBComboBox1 = static_cast<DBComboBox *>(editors.makeEditor(typeList, panel));
    DBEdit3 = static_cast<DBEdit *>(editors.makeEditor(note, panel));
    // The category is shown as text while browsing and chosen from the list while editing.
    setControlTag(DBEdit2, 3);
    DBEdit2->setDataReadOnly(true);
    DBEdit2->setFocusPolicy(Qt::NoFocus);

    ColorBox = new QFrame(panel);
    ColorBox->setObjectName(QStringLiteral("ColorBox"));
    ColorBox->setFrameShape(QFrame::StyledPanel);
    ColorBox->setAutoFillBackground(true);
    ColorBox->setMinimumHeight(DBEdit1->sizeHint().height());
    ColorButton = new QToolButton(panel);
    ColorButton->setObjectName(QStringLiteral("ColorButton"));
    ColorButton->setText(QStringLiteral("..."));
    auto *colour = new QHBoxLayout;
    colour->setContentsMargins(0, 0, 0, 0);
    colour->addWidget(ColorBox, 1);
    colour->addWidget(ColorButton);

    g->addWidget(editors.makeLabel(name, panel), 0, 0);
    g->addWidget(DBEdit1, 0, 1);
    g->addWidget(editors.makeLabel(type, panel), 0, 2);
    g->addWidget(DBEdit2, 0, 3);
    g->addWidget(DBComboBox1, 0, 3);
    auto *colourLabel = new QLabel(QStringLiteral("状态颜色"), panel);
    g->addWidget(colourLabel, 1, 0);
    g->addLayout(colour, 1, 1);
    g->addWidget(editors.makeLabel(note, panel), 1, 2);
    g->addWidget(DBEdit3, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    static_cast<QVBoxLayout *>(Panel1->layout())->addWidget(panel);

    Query->setHandler(DatasetEvent::BeforePost, [this](Dataset *) { checkBeforePost(); });
    Query->setHandler(DatasetEvent::BeforeDelete, [this](Dataset *) { checkBeforeDelete(); });
    connect(ColorButton, &QToolButton::clicked, this, [this] { chooseColor(); });
    connect(Query, &Dataset::scrolled, this, [this] { showColor(); });
    connect(Query, &Dataset::fieldChanged, this, [this] { showColor(); });
    connect(DS, &DataSource::stateChanged, this, [this] { requestFollowState(); });
    Query->OpenQuery();
    FollowState();
}

void TEditRoomStatusForm::FollowState()
{
    const bool editing = Query->isEditing();
    DBEdit2->setVisible(!editing);
    DBComboBox1->setVisible(editing);
    ColorButton->setEnabled(editing);
    showColor();
}

void TEditRoomStatusForm::showColor()
{
    Field *f = Query->active() && !Query->isEmpty() ? Query->findField(QStringLiteral("STATUS_COLOR")) : nullptr;
    const QColor c = f ? RoomStatusColor(f->asString()) : QColor();
    QPalette p = ColorBox->palette();
    p.setColor(QPalette::Window, c.isValid() ? c : G().BrowseColor);
    ColorBox->setPalette(p);
}

void TEditRoomStatusForm::chooseColor()
{
    if (!Query->isEditing())
        return;
    Field *f = Query->fieldByName(QStringLiteral("STATUS_COLOR"));
    QColorDialog dialog(RoomStatusColor(f->asString()).isValid() ? RoomStatusColor(f->asString()) : G().BrowseColor,
                        this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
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
    if (rooms > 0) {
        ShowPromptMsg(QStringLiteral("有该房屋状态的房屋记录，不能删除该房屋状态"));
        throw AbortError();
    }
}

VELMORA_REGISTER_KIND(velmora::kinds::EditRoomStatus, TEditRoomStatusForm);

} // namespace velmora
