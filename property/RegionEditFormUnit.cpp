/*
 * Edits one region row of the register, a project or a building, together with its figures and a
 * formatted description. TRegionPopForm holds the common course: takeRequest stores the request,
 * FormShow sets the checks and opens the row, and saving writes the row, then calls
 * afterRegionSaved and brings the tree into step. TRegionEditForm adds the editors, the toolbar
 * and the description, which QyText stores in a table of its own under the region's record id.
 * takeRequest must run before FormShow, which depends on the query, the open mode and IsProject.
 * The toolbar both shows and sets the format at the cursor, and m_refreshing keeps those two
 * directions apart.
 */
#include "RegionEditFormUnit.h"

#include "DBControls.h"
#include "DbError.h"
#include "Decimal.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kRegionTable = QStringLiteral("KQ_REGION_TABLE");

// The bar must have its layout already, since the button adds itself to it.
QToolButton *toolButton(QWidget *bar, const char *name, const QString &text, const QString &hint, bool checkable)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    // A click leaves the focus where it was, so the user can go on typing in the description after
    // pressing a format button.
    b->setFocusPolicy(Qt::NoFocus);
    bar->layout()->addWidget(b);
    return b;
}

} // namespace

// The order here is visible fields, audit fields, then the three key fields, which are required
// but hidden.
TFieldsDataArray RegionEditFieldsData()
{
    return TFieldsDataArray{
        {.FieldName = "REGION_NAME", .Caption = "房产名称", .DataType = "C", .Required = true, .FindKind = "T"},
        {.FieldName = "REGION_HOLD_AREA", .Caption = "占地面积", .DataType = "N", .FindKind = "T"},
        {.FieldName = "BUILD_HOLD_AREA", .Caption = "建筑占地面积", .DataType = "N", .FindKind = "T"},
        {.FieldName = "SUM_ROOM_NUMBER", .Caption = "房产套数", .DataType = "N", .FindKind = "T"},
        {.FieldName = "SUM_CAR_NUMBER", .Caption = "车位数量", .DataType = "N", .FindKind = "T"},
        {.FieldName = "SUM_PUBLIC_AREA", .Caption = "公摊面积", .DataType = "N", .FindKind = "T"},
        {.FieldName = "SUM_INSIDE_AREA", .Caption = "套内面积", .DataType = "N", .FindKind = "T"},
        {.FieldName = "SUM_BUILD_AREA", .Caption = "建筑面积", .DataType = "N", .FindKind = "T"},
        {.FieldName = "SAVE_ROOM_NUMBER", .Caption = "保留房产套数", .DataType = "N", .FindKind = "T"},
        {.FieldName = "FORSALE_ROOM_NUMBER", .Caption = "待售房产套数", .DataType = "N", .FindKind = "T"},
        {.FieldName = "SALE_ROOM_NUMBER", .Caption = "已售房产套数", .DataType = "N", .FindKind = "T"},
        {.FieldName = "SALE_ROOM_MONEY", .Caption = "已售房产金额", .DataType = "N", .FindKind = "T"},
        {.FieldName = "BOOK_ROOM_NUMBER", .Caption = "预订房产套数", .DataType = "N", .FindKind = "T"},
    } + AuditFieldsData(false) + TFieldsDataArray{
        {.FieldName = "REGION_RECORD_ID", .Caption = "纪录编号", .DataType = "C", .Required = true, .Visible = false},
        {.FieldName = "PRIOR_ID", .Caption = "PRIOR_ID", .DataType = "C", .Required = true, .Visible = false},
        {.FieldName = "ORDER_ID", .Caption = "序号", .DataType = "C", .Required = true, .Visible = false},
    };
}

// The name is compared together with PRIOR_ID, so the same name is accepted again where PRIOR_ID
// differs.
TCheckData RegionNameCheck(const QString &message)
{
    return UniqueRuleCheck(kRegionTable, {.Columns = {"REGION_NAME", "PRIOR_ID"}, .Message = message});
}

// Gives no columns of its own, so which ones are compared is settled by UniqueRuleCheck.
TCheckData RegionRecordCheck() { return UniqueRuleCheck(kRegionTable, {.Message = "纪录编号重复"}); }

// ---------------------------------------------------------------------------

TRegionPopForm::TRegionPopForm(QWidget *owner) : TKQBasePopEditShowForm(owner)
{
    // The window works on the single row it was opened for, so the base window's buttons for
    // moving between rows, deleting and printing are hidden.
    for (QPushButton *b : {button_delete, Button_Print, button_Ok, button1_first, button1_prior, button1_next,
                           button1_last})
        b->hide();
}

// Supplies the table and field descriptions common to region windows; a subclass passes only its
// editors, how many stand side by side, and the panel.
void TRegionPopForm::describeRegion(const QList<TEditorData> &editors, int across, QWidget *panel)
{
    describe({.Table = kRegionTable, .Fields = RegionEditFieldsData(), .Editors = editors, .Across = across}, panel);
}

void TRegionPopForm::takeRequest(const RegionEditRequest &r)
{
    EditQuery = r.Record.EditQuery;
    Rights = r.Record.Rights;
    OpenInAddMode = r.Record.OpenInAddMode;
    OpenInEditMode = r.Record.OpenInEditMode;
    RegionTree = r.RegionTree;
}

void TRegionEditForm::takeRequest(const RegionEditRequest &r)
{
    // The base part goes first and takes the query and modes; only the project flag and the
    // description are added here.
    TRegionPopForm::takeRequest(r);
    IsProject = r.IsProject;
    // An empty description leaves the editor as it is. setHtml works although the editor is still
    // read-only, which only stops the user.
    if (!r.DescriptionHtml.isEmpty())
        RichEdit1->setHtml(r.DescriptionHtml);
}

void TRegionPopForm::focusName()
{
    if (DBEditName->isVisible())
        DBEditName->setFocus();
}

void TRegionPopForm::FormShow()
{
    // The checks and field data are in place before the base FormShow runs and before a row is
    // opened for editing below.
    if (EditQuery) {
        EditQuery->SetCheckData(regionChecks());
        EditQuery->SetFieldsData(describedFields());
    }
    TKQBasePopEditShowForm::FormShow();
    // With no open query the window still appears, but no row goes into edit.
    if (!EditQuery || !EditQuery->active())
        return;
    // Edit mode wins if both modes are set. A refusal raised as AbortError is swallowed, so the
    // window stays up without an edit having been started.
    try {
        if (OpenInEditMode)
            EditQuery->EditRecord();
        else if (OpenInAddMode)
            EditQuery->AppendRecord();
    } catch (const AbortError &) {
    }
    focusName();
}

void TRegionPopForm::button_saveClick(QObject *)
{
    if (!EditQuery)
        return;
    Panel2->setFocus(); // the focused edit writes its text
    if (!EditQuery->active())
        throw AbortError();
    // With no edit under way there is nothing to save, and neither the description nor the tree is
    // touched.
    if (!EditQuery->isEditing())
        return;
    EditQuery->updateRecord();
    // Read before SaveRecord, because a saved row is no longer in insert state and followTree
    // still has to know which case it was.
    const bool inserting = EditQuery->state() == DatasetState::Insert;
    // Only a new row gets its type; an edited one keeps the type it was stored with.
    if (inserting)
        EditQuery->fieldByName(QStringLiteral("REGION_TYPE"))->setAsString(regionType());
    // "一号楼 " and "一号楼" are one name.
    Field *name = EditQuery->fieldByName(QStringLiteral("REGION_NAME"));
    // Written back only when trimming changes it, so a name without outer spaces is not set again.
    if (name->asString() != name->asString().trimmed())
        name->setAsString(name->asString().trimmed());
    EditQuery->SaveRecord();
    // Runs before the tree is updated, so an exception from it leaves the tree as it was.
    afterRegionSaved();
    if (EditQuery->Saved)
        followTree(inserting);
}

// A new region joins the selected (parent) node unless that node's children are
// not read yet: they are read, the new one with them, when it is opened.
void TRegionPopForm::followTree(bool inserted)
{
    if (!RegionTree)
        return;
    const QString id = EditQuery->fieldByName(QStringLiteral("REGION_RECORD_ID"))->asString();
    const QString name = EditQuery->fieldByName(QStringLiteral("REGION_NAME"))->asString();
    // For an existing region only the node's text can have changed; the node is found by id,
    // whatever is selected.
    if (!inserted) {
        RegionTree->SetNodeTextByID(id, name);
        return;
    }
    // With no node selected there is no parent to hang the new region on, so the tree is left
    // alone.
    QTreeWidgetItem *parent = RegionTree->selectedNode();
    if (!parent)
        return;
    if (parent->childCount() == 1 && TKQTreeView::isPlaceholder(parent->child(0)))
        return;
    // A parent without any children gets the node as well; only a lone placeholder child holds it
    // back.
    RegionTree->AddNode(parent, name, id);
}

// ---------------------------------------------------------------------------

TRegionEditForm::TRegionEditForm(QWidget *owner) : TRegionPopForm(owner)
{
    setObjectName(QStringLiteral("RegionEditForm"));
    setWindowTitle(QStringLiteral("房产项目资料录入编辑窗口"));

    auto *figures = new QWidget(Panel1);
    figures->setObjectName(QStringLiteral("PanelFigures"));
    const int area = 12, count = 8;
    // describeRegion fills the editor members through Into, so the lines below that use LabelName
    // and the area editors have to follow it.
    describeRegion({{.FieldName = "ORDER_ID", .Name = "DBEditOrder", .Caption = "序号", .Kind = TEditorKind::Integer,
                     .MaxLength = 3, .Into = Into(DBEditOrder)},
                    {.FieldName = "REGION_NAME", .Name = "DBEditName", .Into = Into(DBEditName), .LabelInto = Into(LabelName)},
                    {.FieldName = "REGION_HOLD_AREA", .Name = "DBEditHoldArea", .MaxLength = area, .Into = Into(DBEditHoldArea)},
                    {.FieldName = "BUILD_HOLD_AREA", .Name = "DBEditBuildHoldArea", .MaxLength = area,
                     .Into = Into(DBEditBuildHoldArea)},
                    {.FieldName = "SUM_ROOM_NUMBER", .Name = "DBEditRoomNumber", .Kind = TEditorKind::Integer,
                     .MaxLength = count, .Into = Into(DBEditRoomNumber)},
                    {.FieldName = "SUM_CAR_NUMBER", .Name = "DBEditCarNumber", .Kind = TEditorKind::Integer,
                     .MaxLength = count, .Into = Into(DBEditCarNumber)},
                    {.FieldName = "SUM_PUBLIC_AREA", .Name = "DBEditPublicArea", .MaxLength = area, .Into = Into(DBEditPublicArea)},
                    {.FieldName = "SUM_INSIDE_AREA", .Name = "DBEditInsideArea", .MaxLength = area, .Into = Into(DBEditInsideArea)},
                    {.FieldName = "SUM_BUILD_AREA", .Name = "DBEditBuildArea", .MaxLength = area, .Into = Into(DBEditBuildArea)}},
                   2, figures);
    editorGrid()->setContentsMargins(0, 0, 0, 0);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    // textEdited reports only the user's typing, not text set by code, so a value computed by
    // areaTyped does not set off another round.
    for (DBEdit *e : {DBEditPublicArea, DBEditInsideArea, DBEditBuildArea})
        connect(e, &QLineEdit::textEdited, this, [this, e] { areaTyped(e); });

    RichEdit1 = new QTextEdit(Panel1);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setAcceptRichText(true);
    // Read-only until followEditState sees the row in edit.
    RichEdit1->setReadOnly(true);
    // The default text: the system's default font at its size in points.
    QFont base = QApplication::font();
    RichEdit1->document()->setDefaultFont(base);
    RichEdit1->setCurrentFont(base);
    // Connected after the fonts are set, because refreshToolBar uses buttons that makeToolBar
    // creates further down. The cursor signal is needed besides the format signal: moving to
    // another paragraph can change the alignment while the character format stays the same.
    connect(RichEdit1, &QTextEdit::currentCharFormatChanged, this, [this] { refreshToolBar(); });
    connect(RichEdit1, &QTextEdit::cursorPositionChanged, this, [this] { refreshToolBar(); });
    connect(RichEdit1, &QTextEdit::textChanged, this, [this] { limitDescription(); });

    auto *lay = new QVBoxLayout(Panel1);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(figures);
    lay->addWidget(makeToolBar());
    lay->addWidget(RichEdit1, 1);

    QyText = new TKQQuery(this);
    QyText->setObjectName(QStringLiteral("QyText"));
    UpText = new UpdateSql(this);
    UpText->setObjectName(QStringLiteral("UpText"));
    QyText->UseTable(QStringLiteral("KQ_REGION_TEXT_TABLE"), UpText);
    QyText->setCachedUpdates(false);
    QyText->setRequestLive(true);
    QyText->setSqlText(QStringLiteral("SELECT  *  FROM  KQ_REGION_TEXT_TABLE WHERE REGION_RECORD_ID = :REGION_RECORD_ID"));
    // Stamps a new description row with the id of the region being edited, the key by which the
    // query above finds it again.
    QyText->setHandler(DatasetEvent::AfterInsert, [this](Dataset *ds) {
        if (EditQuery)
            ds->fieldByName(QStringLiteral("REGION_RECORD_ID"))
                ->setAsString(EditQuery->fieldByName(QStringLiteral("REGION_RECORD_ID"))->asString());
    });

    resize(640, 520);
}

QWidget *TRegionEditForm::makeToolBar()
{
    ToolBar1 = new QWidget(Panel1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Created ahead of the buttons, because toolButton adds each one to the layout of its bar.
    auto *bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(0, 0, 0, 0);

    FontName = new QFontComboBox(ToolBar1); // every screen font, sorted
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setFocusPolicy(Qt::ClickFocus);
    bar->addWidget(FontName);
    // This also fires when refreshToolBar sets the font from the cursor; mergeFormat ignores that
    // call through m_refreshing. The size box below works the same way.
    connect(FontName, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        QTextCharFormat fmt;
        // Only the family is set, so merging leaves size, weight and colour of the text as they
        // are.
        fmt.setFontFamilies({font.family()});
        mergeFormat(fmt);
    });

    FontSize = new QSpinBox(ToolBar1);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setRange(1, 200);
    FontSize->setFocusPolicy(Qt::ClickFocus);
    bar->addWidget(FontSize);
    connect(FontSize, &QSpinBox::valueChanged, this, [this](int size) {
        // A box the user has emptied carries no size to apply.
        if (FontSize->text().isEmpty())
            return;
        QTextCharFormat fmt;
        fmt.setFontPointSize(size);
        mergeFormat(fmt);
    });

    ColorButton = toolButton(ToolBar1, "ColorButton", QStringLiteral("颜色"), QStringLiteral("设置字体及字体颜色"), false);
    connect(ColorButton, &QToolButton::clicked, this, [this] { chooseColor(); });

    BoldButton = toolButton(ToolBar1, "BoldButton", QStringLiteral("粗"), QStringLiteral("粗体"), true);
    ItalicButton = toolButton(ToolBar1, "ItalicButton", QStringLiteral("斜"), QStringLiteral("斜体"), true);
    UnderlineButton = toolButton(ToolBar1, "UnderlineButton", QStringLiteral("下"), QStringLiteral("下划线"), true);
    BoldButton->setStyleSheet(QStringLiteral("font-weight: bold"));
    ItalicButton->setStyleSheet(QStringLiteral("font-style: italic"));
    UnderlineButton->setStyleSheet(QStringLiteral("text-decoration: underline"));
    // clicked does not fire on setChecked, so refreshToolBar can set these three buttons without
    // formatting the text.
    connect(BoldButton, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(fmt);
    });
    connect(ItalicButton, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontItalic(on);
        mergeFormat(fmt);
    });
    connect(UnderlineButton, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontUnderline(on);
        mergeFormat(fmt);
    });

    LeftAlign = toolButton(ToolBar1, "LeftAlign", QStringLiteral("左"), QStringLiteral("左对齐"), true);
    CenterAlign = toolButton(ToolBar1, "CenterAlign", QStringLiteral("中"), QStringLiteral("居中"), true);
    RightAlign = toolButton(ToolBar1, "RightAlign", QStringLiteral("右"), QStringLiteral("右对齐"), true);
    m_align = new QButtonGroup(this);
    m_align->setExclusive(true);
    // The button ids are the alignment flags themselves, so the handler below can turn the id
    // straight back into an alignment.
    m_align->addButton(LeftAlign, int(Qt::AlignLeft));
    m_align->addButton(CenterAlign, int(Qt::AlignHCenter));
    m_align->addButton(RightAlign, int(Qt::AlignRight));
    connect(m_align, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_refreshing)
            return;
        // AlignAbsolute keeps left at the left even in text that runs from right to left.
        RichEdit1->setAlignment(Qt::Alignment(id) | Qt::AlignAbsolute);
    });
    bar->addStretch();
    return ToolBar1;
}

// On the selection when there is one, else on the attributes of what is typed next.
void TRegionEditForm::mergeFormat(const QTextCharFormat &format)
{
    // While the toolbar is being set from the text, its signals must not write back into that
    // text.
    if (m_refreshing)
        return;
    RichEdit1->mergeCurrentCharFormat(format);
}

void TRegionEditForm::chooseColor()
{
    const QColor c = QColorDialog::getColor(RichEdit1->textColor(), this);
    // A cancelled dialog returns an invalid colour and the text stays as it was; the focus goes
    // back to the text either way.
    if (c.isValid()) {
        QTextCharFormat fmt;
        fmt.setForeground(c);
        mergeFormat(fmt);
        refreshToolBar();
    }
    RichEdit1->setFocus();
}

void TRegionEditForm::refreshToolBar()
{
    if (m_refreshing)
        return;
    // From here until the flag is cleared, changes to the toolbar are display only. A return added
    // in between would leave the toolbar without effect for good.
    m_refreshing = true;
    const QTextCharFormat fmt = RichEdit1->currentCharFormat();
    // Weights heavier than Bold show as bold too.
    BoldButton->setChecked(fmt.fontWeight() >= QFont::Bold);
    ItalicButton->setChecked(fmt.fontItalic());
    UnderlineButton->setChecked(fmt.fontUnderline());
    const QFont font = fmt.font();
    // A font sized in pixels reports no positive point size, so the application font's size is
    // shown instead. The box holds whole numbers: text of 10.5 points shows 11, yet keeps its 10.5
    // because m_refreshing blocks the write back.
    FontSize->setValue(qRound(font.pointSizeF() > 0 ? font.pointSizeF() : QApplication::font().pointSizeF()));
    FontName->setCurrentFont(font);
    // Left is the fallback, so justified text also shows as left.
    const Qt::Alignment a = RichEdit1->alignment();
    (a & Qt::AlignHCenter ? CenterAlign : a & Qt::AlignRight ? RightAlign : LeftAlign)->setChecked(true);
    m_refreshing = false;
}

// Typing or pasting past the limit takes back what went over it at the cursor.
void TRegionEditForm::limitDescription()
{
    // The document counts its closing paragraph mark as a character, which is why one is taken
    // off.
    const int over = RichEdit1->document()->characterCount() - 1 - MaxDescriptionLength;
    if (over <= 0)
        return;
    QTextCursor c = RichEdit1->textCursor();
    // Selects backwards from the cursor: three characters over with the cursor at 10 removes those
    // from 7 to 10. qMin stops at the start of the text.
    c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, qMin(over, c.position()));
    // The removal raises textChanged and so calls this method again; the test above ends that once
    // the text fits.
    c.removeSelectedText();
}

// Keeps the built area equal to public plus inside area while the user types. With inside 80,
// typing 20 as public area sets the built area to 100; typing 110 as built area sets the public
// area to 30. A change of the inside area moves the built area, never the public one.
void TRegionEditForm::areaTyped(DBEdit *typed)
{
    if (!EditQuery || !EditQuery->isEditing())
        return;
    // Taken from the editor's text and not from the field, since an editor being typed in writes
    // its field only later.
    const Decimal inside = StrToMoney(DBEditInsideArea->text());
    if (typed == DBEditBuildArea)
        EditQuery->fieldByName(QStringLiteral("SUM_PUBLIC_AREA"))
            ->setValue(QVariant::fromValue(StrToMoney(DBEditBuildArea->text()) - inside));
    else
        EditQuery->fieldByName(QStringLiteral("SUM_BUILD_AREA"))
            ->setValue(QVariant::fromValue(StrToMoney(DBEditPublicArea->text()) + inside));
}

TCheckDataArray TRegionEditForm::regionChecks() const
{
    return {RegionNameCheck(IsProject ? QStringLiteral("项目名称重复") : QStringLiteral("楼宇名称重复")),
            RegionRecordCheck()};
}

// These words are stored in REGION_TYPE of new rows, so they are data and not just captions.
QString TRegionEditForm::regionType() const { return IsProject ? QStringLiteral("项目") : QStringLiteral("楼宇"); }

void TRegionEditForm::FormShow()
{
    // The constructor cannot know which kind is wanted, as IsProject arrives with the request; the
    // captions are therefore settled here.
    LabelName->setText(IsProject ? QStringLiteral("房产项目") : QStringLiteral("楼宇名称"));
    setWindowTitle(IsProject ? QStringLiteral("房产项目资料录入编辑窗口") : QStringLiteral("楼宇资料录入编辑窗口"));
    // Set before the base FormShow, which may put the row into edit, so that change of state
    // already reaches the handler.
    DS->setOnStateChange([this](DataSource *) { followEditState(); });
    InitQueryInfo(QyText);
    TRegionPopForm::FormShow();
    // Called once directly for the case that opening brought no change of state, for example with
    // no open query.
    followEditState();
    refreshToolBar();
}

// The description and its toolbar are editable only while the row is; a window
// opened for editing keeps its add button off.
void TRegionEditForm::followEditState()
{
    // A missing query counts as not editing, which leaves the description locked and the toolbar
    // off.
    const bool editing = EditQuery && EditQuery->isEditing();
    RichEdit1->setReadOnly(!editing);
    QPalette p = RichEdit1->palette();
    p.setColor(QPalette::Base, editing ? G().EditColor : G().BrowseColor);
    RichEdit1->setPalette(p);
    ToolBar1->setEnabled(editing);
    if (!OpenInAddMode)
        Button_add->setEnabled(false);
}

// The description is written again on every save of the region.
void TRegionEditForm::afterRegionSaved()
{
    const QString id = EditQuery->fieldByName(QStringLiteral("REGION_RECORD_ID"))->asString();
    // The query is opened again only when it is closed or stands on another region, for example
    // after a second region was added in the same window; repeated saves of one region reuse it.
    if (!QyText->active() || QyText->param(QStringLiteral("REGION_RECORD_ID")).toString() != id) {
        QyText->CloseQuery();
        QyText->setParam(QStringLiteral("REGION_RECORD_ID"), id);
        QyText->OpenQuery();
    }
    // A region without a description row yet gets one, and the AfterInsert handler gives it the
    // region's id.
    if (QyText->isEmpty())
        QyText->AppendRecord();
    else
        QyText->EditRecord();
    // The column receives the HTML as UTF-8 bytes, not as a string.
    QyText->fieldByName(QStringLiteral("REGION_TEXT"))->setValue(RichEdit1->toHtml().toUtf8());
    QyText->SaveRecord();
    // A save that left the row in edit without throwing is given up here, so the description query
    // does not stay in edit until the next save.
    if (QyText->isEditing())
        QyText->CancelRecord();
}

void TRegionEditForm::Button_addClick(QObject *sender)
{
    TRegionPopForm::Button_addClick(sender);
    // The base class has started the new row by now, so the user can type its name at once.
    focusName();
}

void TRegionEditForm::button_editClick(QObject *)
{
    if (!EditQuery)
        return;
    // Without an open query there is no row to edit, and the click ends in an abort.
    if (!EditQuery->active())
        throw AbortError();
    ReadServerDateTime();
    // An empty query has no row to edit, so a new one is started instead.
    if (EditQuery->isEmpty())
        EditQuery->AppendRecord();
    else
        EditQuery->EditRecord();
    focusName();
}

// Registered by kind, so an opener can ask for this window without including its class.
VELMORA_REGISTER_KIND(velmora::kinds::RegionEdit, TRegionEditForm);

} // namespace velmora
