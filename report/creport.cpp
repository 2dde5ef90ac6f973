/*
 * A maximised designer in which a report template is drawn in a grid control, opened from and
 * saved to a file or the database, and printed. Edits go through ReportControl1, whose two change
 * signals fill the undo stack and clear Saved, so a command working through the control needs no
 * undo code of its own. StoredMode and FileMode tell SaveTemplate() where to write, helped by
 * PrintID, FileName and m_storedContent, the database content this window last read or wrote. The
 * caller sets the public fields before showing, as showEvent() passes them on. Closing goes
 * through askToSave().
 */
#include "creport.h"

#include "DbError.h"
#include "DesignerDialogs.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "Margin.h"
#include "PrintTemplateStore.h"
#include "Prompt.h"
#include "ReportControl.h"
#include "ReportRunTime.h"
#include "SavePrintTableUnit.h"
#include "SelectItemUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QSpinBox>
#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontComboBox>
#include <QScreen>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kNoReport = QStringLiteral("[无报表]");
const QString kHint = QStringLiteral("提示信息");

void warnBox(QWidget *owner, const QString &caption, const QString &text)
{
    PromptService::instance().message(owner, caption, text, PromptService::Icon::Warning);
}

} // namespace

TCreportForm::TCreportForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CreportForm"));
    setWindowState(Qt::WindowMaximized);
    setFont(QFont(QStringLiteral("宋体"), 9));
    setSizeGripEnabled(true);

    // Has no parent yet; the scroll area takes ownership in setWidget() below.
    ReportControl1 = new TReportControl;
    ReportControl1->setObjectName(QStringLiteral("ReportControl1"));
    ReportRunTime1 = new TReportRunTime(this);
    ReportRunTime1->setObjectName(QStringLiteral("ReportRunTime1"));

    auto *bar = new QMenuBar(this);
    auto *tools = new QToolBar(this);
    makeCommands(bar, tools);
    QHBoxLayout *formats = makeFormatRow();
    QGridLayout *lists = makeFieldLists();

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setBackgroundRole(QPalette::Dark);
    ScrollBox->setWidget(ReportControl1);
    ScrollBox->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StatusBar1 = new QStatusBar(this);

    auto *body = new QHBoxLayout;
    body->addWidget(ScrollBox, 1);
    body->addLayout(lists);
    auto *v = new QVBoxLayout(this);
    v->setMenuBar(bar);
    v->addWidget(tools);
    v->addLayout(formats);
    v->addLayout(body, 1);
    v->addWidget(StatusBar1);
    v->setContentsMargins(8, 0, 7, 0);

    // Every change of the template: the state before it is kept for undo.
    connect(ReportControl1, &TReportControl::aboutToChange, this, [this] {
        // Undo() and the loading methods set m_undoing while they replace the content, so a
        // restored state is not pushed as if it were a new change.
        if (m_undoing)
            return;
        m_undo.append(ReportControl1->SaveToBytes());
        // Each entry is a complete template, not a difference, so the oldest is dropped once there
        // are more than kUndoDepth.
        if (m_undo.size() > kUndoDepth)
            m_undo.removeFirst();
    });
    connect(ReportControl1, &TReportControl::templateChanged, this, [this] {
        // A change announced while content is being loaded is not an edit by the user and leaves
        // Saved alone.
        if (!m_undoing)
            Saved = false;
    });

    setCaption();
    // If the program was started with a template file as its first argument, each designer opens
    // it at once. The suffix is compared without case, so bill.REP counts as well; other arguments
    // are passed over.
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1 && QFileInfo(args.at(1)).suffix().compare(QLatin1String("Rep"), Qt::CaseInsensitive) == 0)
        OpenTemplateFile(args.at(1));
    ReportControl1->CalcPageSize();
}

// The file and table menus, their commands also on the tool bar.
void TCreportForm::makeCommands(QMenuBar *bar, QToolBar *tools)
{
    QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
    QMenu *table = bar->addMenu(QStringLiteral("表格(&T)"));
    auto cmd = [&](QMenu *menu, const char *name, const QString &caption, const QKeySequence &key,
                   std::function<void()> run, bool onTools = true) {
        // Menu and tool bar share one QAction, so its enabled or checked state shows in both
        // places.
        QAction *a = addCommand(menu, name, caption, key, std::move(run));
        if (onTools)
            tools->addAction(a);
        return a;
    };
    // A command that changes the template: announced by the control, so undo and Saved follow.
    cmd(file, "OpenAction", QStringLiteral("打开(&O)"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { openTemplate(); });
    cmd(file, "CloseTemplateAction", QStringLiteral("关闭(&C)"), {}, [this] { closeTemplate(); });
    cmd(file, "SaveAction", QStringLiteral("保存"), QKeySequence(Qt::Key_F2), [this] { SaveTemplate(); });
    cmd(file, "SaveAsAction", QStringLiteral("另存为(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveTemplateAs(); },
        false);
    cmd(file, "PageSetupAction", QStringLiteral("报表属性设置(&M)"), {}, [this] {
        if (TMarginkForm::Execute(this, ReportControl1) == 1)
            Saved = false;
    });
    cmd(file, "PrintAction", QStringLiteral("打印"), {}, [this] { runPrint(false); });
    cmd(file, "PreviewAction", QStringLiteral("打印预览"), {}, [this] { runPrint(true); });
    cmd(file, "ExitAction", QStringLiteral("退出(&X)"), {}, [this] { close(); });
    cmd(table, "UndoAction", QStringLiteral("撤消(&U)"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { Undo(); });
    cmd(table, "NewTableAction", QStringLiteral("新建表格(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { newTable(); });
    cmd(table, "InsertLineAction", QStringLiteral("插入行(&I)"), {}, [this] { ReportControl1->InsertLine(); });
    cmd(table, "AddLineAction", QStringLiteral("添加行(&A)"), {}, [this] {
        // Only this command tests for a current cell itself; the other line and cell commands go
        // straight to the control.
        if (ReportControl1->CurrentCell)
            ReportControl1->AddLine();
    });
    cmd(table, "DeleteLineAction", QStringLiteral("删除行(&D)"), {}, [this] { ReportControl1->DeleteLine(); });
    cmd(table, "InsertCellAction", QStringLiteral("插入单元格"), {}, [this] { ReportControl1->InsertCell(); });
    cmd(table, "AddCellAction", QStringLiteral("添加单元格"), {}, [this] { ReportControl1->AddCell(); });
    cmd(table, "DeleteCellAction", QStringLiteral("删除单元格"), {}, [this] { ReportControl1->DeleteCell(); });
    cmd(table, "CombineAction", QStringLiteral("合并单元格(&C)"), {}, [this] { ReportControl1->CombineCells(); });
    cmd(table, "VSplitAction", QStringLiteral("纵向拆分单元格"), {}, [this] { verticalSplit(); });
    cmd(table, "SplitAction", QStringLiteral("拆分单元格(&L)"), {}, [this] { ReportControl1->SplitCell(); });
    cmd(table, "BorderAction", QStringLiteral("边框线"), {}, [this] { borders(); });
    cmd(table, "DiagonalAction", QStringLiteral("斜线"), {}, [this] { diagonal(); });
    cmd(table, "ColorAction", QStringLiteral("颜色..."), {}, [this] { colours(); });
    cmd(table, "FontAction", QStringLiteral("字体..."), {}, [this] { chooseFont(); });
    cmd(table, "PictureAction", QStringLiteral("填图片"), {}, [this] { fillPicture(); });
    cmd(table, "ClearPictureAction", QStringLiteral("清图片"), {}, [this] { clearPicture(); });
    cmd(table, "ZoomInAction", QStringLiteral("放大"), {}, [this] {
        // An open cell edit is ended first, so that it does not outlive the scale it was opened
        // at.
        ReportControl1->EndCellEdit();
        Zoom += 10;
        ApplyZoom();
    });
    cmd(table, "ZoomOutAction", QStringLiteral("缩小"), {}, [this] {
        ReportControl1->EndCellEdit();
        // From 100 the steps are 90, 80 and so on down to 10; from 15, which a window fit can
        // give, one step gives max(10, 5) = 10.
        Zoom = qMax(10, Zoom - 10); // the zoom stays above zero
        ApplyZoom();
    });
    cmd(table, "FitAction", QStringLiteral("宿放为窗口大小"), {}, [this] {
        ReportControl1->EndCellEdit();
        FitToWindow();
    });
}

// The second row: font, styles and alignment, display formats and variables.
QHBoxLayout *TCreportForm::makeFormatRow()
{
    FormatBox = new QComboBox(this);
    FormatBox->setObjectName(QStringLiteral("FormatBox"));
    FormatBox->addItems({QString(), QStringLiteral("0"), QStringLiteral("0.0"), QStringLiteral("0.00"),
                         QStringLiteral("0,.00"), QStringLiteral("0,.000"), QStringLiteral("0,.0000"),
                         QStringLiteral("大写金额")});
    // activated comes only from a choice by the user, not from code. Index 0 is the blank entry
    // and changes nothing.
    connect(FormatBox, &QComboBox::activated, this, [this](int i) {
        if (i > 0 && ReportControl1->CurrentCell)
            ReportControl1->SetCellDispFormat(FormatBox->itemText(i));
    });
    VariableBox = new QComboBox(this);
    VariableBox->setObjectName(QStringLiteral("VariableBox"));
    VariableBox->addItems({QString(), QStringLiteral("单位名称"), QStringLiteral("序号"), QStringLiteral("SumPage()"),
                           QStringLiteral("Sum()"), QStringLiteral("PageNum"), QStringLiteral("PageNum/"),
                           QStringLiteral("PageNum-"), QStringLiteral("Date"), QStringLiteral("Time"),
                           QStringLiteral("DateTime")});
    // The entry goes in as listed; putVariable() adds the angle brackets.
    connect(VariableBox, &QComboBox::activated, this, [this](int i) {
        if (i > 0)
            putVariable(VariableBox->itemText(i));
    });
    // The font boxes and the alignment buttons.
    FontBox = new QFontComboBox(this);
    FontBox->setObjectName(QStringLiteral("FontBox"));
    FontBox->setCurrentFont(QFont(QStringLiteral("宋体")));
    SizeBox = new QComboBox(this);
    SizeBox->setObjectName(QStringLiteral("SizeBox"));
    SizeBox->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        SizeBox->addItem(QString::number(size));
    // Index 1 is size 9, the same as the window font and the fallback in applyFontBoxes().
    SizeBox->setCurrentIndex(1);
    auto *styles = new QToolBar(this);
    // Adds the action to m_actions, so action() finds these toggles by name just like the menu
    // commands.
    auto toggle = [&](const char *name, const QString &caption) {
        QAction *a = styles->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        m_actions.append(a);
        return a;
    };
    BoldAction = toggle("BoldAction", QStringLiteral("粗"));
    ItalicAction = toggle("ItalicAction", QStringLiteral("斜"));
    UnderlineAction = toggle("UnderlineAction", QStringLiteral("线"));
    // triggered is sent for a click by the user but not for setChecked(), so code can change these
    // states without restyling the cell.
    for (QAction *a : {BoldAction, ItalicAction, UnderlineAction})
        connect(a, &QAction::triggered, this, [this] { applyFontBoxes(); });
    // Connected only now, with the start values set and the three style actions created, because
    // applyFontBoxes() reads all of them.
    connect(FontBox, &QFontComboBox::currentFontChanged, this, [this] { applyFontBoxes(); });
    connect(SizeBox, &QComboBox::currentTextChanged, this, [this] { applyFontBoxes(); });
    styles->addSeparator();
    static const char *alignNames[6] = {"AlignLeftAction", "AlignCenterAction", "AlignRightAction",
                                        "AlignTopAction",  "AlignMiddleAction", "AlignBottomAction"};
    static const char *alignCaptions[6] = {"左", "中", "右", "上", "正", "下"};
    // Actions 0 to 2 are the horizontal group and 3 to 5 the vertical one. In whole numbers i / 3
    // * 3 gives the first of the group: for i = 4 that is 3, so the inner loop visits 3, 4 and 5
    // and releases 3 and 5.
    for (int i = 0; i < 6; ++i) {
        AlignActions[i] = toggle(alignNames[i], QString::fromUtf8(alignCaptions[i]));
        // Releasing the others with setChecked() sends no triggered signal, so this handler does
        // not call itself.
        connect(AlignActions[i], &QAction::triggered, this, [this, i](bool on) {
            // One of each group is down at most.
            if (on)
                for (int k = i / 3 * 3; k < i / 3 * 3 + 3; ++k)
                    if (k != i)
                        AlignActions[k]->setChecked(false);
            // Also runs when a button was released; its group then has none down and
            // applyAlignment() passes 3 for it.
            applyAlignment();
        });
    }
    auto *formats = new QHBoxLayout;
    formats->addWidget(FontBox);
    formats->addWidget(SizeBox);
    formats->addWidget(styles);
    formats->addWidget(new QLabel(QStringLiteral("数值格式:"), this));
    formats->addWidget(FormatBox);
    auto *varLabel = new QLabel(QStringLiteral("变量与函数"), this);
    varLabel->setStyleSheet(QStringLiteral("color: red"));
    formats->addWidget(varLabel);
    formats->addWidget(VariableBox);
    formats->addStretch();
    return formats;
}

// Caption lists of the caller's fields, each with its button that puts a caption in the cell.
QGridLayout *TCreportForm::makeFieldLists()
{
    MasterListBox = new QListWidget(this);
    MasterListBox->setObjectName(QStringLiteral("MasterListBox"));
    DetailListBox = new QListWidget(this);
    DetailListBox->setObjectName(QStringLiteral("DetailListBox"));
    MasterButton = new QPushButton(QStringLiteral("←"), this);
    MasterButton->setObjectName(QStringLiteral("MasterButton"));
    MasterButton->setToolTip(QStringLiteral("将数据字段增加到报表中"));
    DetailButton = new QPushButton(QStringLiteral("←"), this);
    DetailButton->setObjectName(QStringLiteral("DetailButton"));
    DetailButton->setToolTip(QStringLiteral("将从表数据字段增加到报表中"));
    connect(MasterButton, &QPushButton::clicked, this, [this] { putCaption(MasterListBox, true); });
    connect(DetailButton, &QPushButton::clicked, this, [this] { putCaption(DetailListBox, false); });
    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("主表数据 字段"), this), 0, 0, 1, 2);
    lists->addWidget(MasterButton, 1, 0, Qt::AlignTop);
    lists->addWidget(MasterListBox, 1, 1);
    lists->addWidget(new QLabel(QStringLiteral("从表数据 字段"), this), 2, 0, 1, 2);
    lists->addWidget(DetailButton, 3, 0, Qt::AlignTop);
    lists->addWidget(DetailListBox, 3, 1);
    for (QListWidget *l : {MasterListBox, DetailListBox})
        l->setMaximumWidth(180);
    return lists;
}

TCreportForm::~TCreportForm() = default;

QAction *TCreportForm::addCommand(QMenu *menu, const char *name, const QString &caption, const QKeySequence &key,
                                  std::function<void()> run)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    // The function is moved into the connection, which keeps it for as long as the action lives.
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    menu->addAction(a);
    // Adding the action to the dialog as well ties its shortcut to the window and not to the menu
    // alone.
    addAction(a);
    m_actions.append(a);
    return a;
}

// Searches menu commands and format toggles by object name. An unknown name gives null, which the
// caller has to expect.
QAction *TCreportForm::action(const char *name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

void TCreportForm::setCaption()
{
    // The file name comes before the template title, and the title before the text for no report.
    // With no file and the title Invoice, the window is called Invoice.
    setWindowTitle(FileName.isEmpty() ? (TemplateName.isEmpty() ? kNoReport : TemplateName) : FileName);
}

void TCreportForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Events from the window system, such as restoring a minimised window, must not reset the
    // lists or the closing state; a show by the program goes on.
    if (event->spontaneous())
        return;
    // A designer that was closed and is shown again has to ask about unsaved work again.
    m_closingAsked = false;
    ApplyZoom();
    // The caller's fields are taken over here and not in the constructor, which runs before the
    // caller can set them.
    ReportRunTime1->CaptionTable = CaptionTable;
    fillCaptionLists();
    ReportRunTime1->setSetData(MasterDataSetPath.isEmpty()
                                   ? QStringList()
                                   : QStringList{QStringLiteral("SetDataSet(") + MasterDataSetPath + QStringLiteral(");")});
}

void TCreportForm::fillCaptionLists()
{
    MasterListBox->clear();
    DetailListBox->clear();
    for (const TPrintFields &f : std::as_const(CaptionTable)) {
        // A field is put into a cell by its caption, so one without a caption is left out of both
        // lists. A field with both flags set appears in both.
        if (f.Caption.isEmpty())
            continue;
        if (f.MasterList)
            MasterListBox->addItem(f.Caption);
        if (f.DetailList)
            DetailListBox->addItem(f.Caption);
    }
}

// By the time this answers false the user has been warned, so callers simply return.
bool TCreportForm::needsCell(const QString &text)
{
    if (ReportControl1->CurrentCell)
        return true;
    warnBox(this, kHint, text);
    return false;
}

void TCreportForm::putCaption(QListWidget *list, bool master)
{
    if (!needsCell(QStringLiteral("请先选择单元格!!!")))
        return;
    if (!list->currentItem()) {
        ShowPromptMsg(QStringLiteral("没有选择数据字段"));
        return;
    }
    // A current cell need not be part of the selection, so having one is not enough.
    if (!ReportControl1->IsCellSelected(ReportControl1->CurrentCell)) {
        ShowPromptMsg(QStringLiteral("请先选择单元格"));
        return;
    }
    const QString caption = list->currentItem()->text();
    // The brackets tell the sources apart in the template: the caption 日期 becomes {日期} from the
    // master list and [日期] from the detail list. Variables use <> in putVariable().
    ReportControl1->SetCellsText(master ? QLatin1Char('{') + caption + QLatin1Char('}')
                                        : QLatin1Char('[') + caption + QLatin1Char(']'));
    Saved = false;
}

void TCreportForm::putVariable(const QString &entry)
{
    // Unlike putCaption(), this returns without a message when no cell is selected.
    if (!ReportControl1->CurrentCell || !ReportControl1->IsCellSelected(ReportControl1->CurrentCell))
        return;
    ReportControl1->SetCellsText(QLatin1Char('<') + entry + QLatin1Char('>'));
}

// Loads the newest kept state. The state being left is not kept, so there is no way forward again
// after an undo.
bool TCreportForm::Undo()
{
    if (m_undo.isEmpty())
        return false;
    m_undoing = true;
    // The edit and the selection belong to cells that the load replaces, so they are dropped
    // first. This happens with m_undoing set: if ending the edit announced a change, it would
    // otherwise push a new state, and takeLast() would return that one.
    ReportControl1->EndCellEdit();
    ReportControl1->ClearSelection();
    const bool ok = ReportControl1->LoadFromBytes(m_undo.takeLast());
    m_undoing = false;
    // Saved is not worked out by comparing contents, so a template that has been undone back to
    // its saved state still counts as changed.
    Saved = false;
    ApplyZoom();
    return ok;
}

void TCreportForm::ApplyZoom()
{
    // Hidden while the scale changes, so that no half-finished layout is drawn.
    ReportControl1->setVisible(false);
    ReportControl1->SetScale(Zoom);
    ReportControl1->setVisible(true);
}

void TCreportForm::UpdateOldies()
{
    Zoom = 100;
    ApplyZoom();
}

void TCreportForm::FitToWindow()
{
    const int h = height() - 160, w = width() - 171;
    const int sh = ReportControl1->SavedPageHeight, sw = ReportControl1->SavedPageWidth;
    // Only shrinks: a page that fits gives 100. In a window of 1171 by 960, w is 1000 and h is
    // 800; a page 800 wide and 1100 high gives fw = 100 and fh = int(72.7) = 72, so the zoom
    // becomes 72. A page size of 0 also gives 100, without a division by zero.
    const int fh = sh > h && sh > 0 ? int(double(h) / sh * 100) : 100;
    const int fw = sw > w && sw > 0 ? int(double(w) / sw * 100) : 100;
    // The smaller factor wins, so both directions fit. In a very small window h or w can be
    // negative, and the lower bound of 10 keeps the scale positive.
    Zoom = qMax(10, qMin(fh, fw));
    ApplyZoom();
}

void TCreportForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A zoom chosen by hand lasts until the next resize, which replaces it with the fitted one.
    FitToWindow();
}

bool TCreportForm::OpenTemplateFile(const QString &fileName)
{
    // A file that is refused (the control has said why) is not taken up: the
    // designer stays on the template and the file it had, so a save never
    // writes over the refused file.
    m_undoing = true;
    const bool read = ReportControl1->LoadFromFile(fileName);
    m_undoing = false;
    if (!read)
        return false;
    FileMode = true;
    FileName = fileName;
    // The kept states belong to the former template; an undo would bring it back under the name of
    // the new file.
    m_undo.clear();
    Saved = true;
    setCaption();
    return true;
}

// Needs DataBaseName, TemplateTable and PrintID to be set. On success the designer switches to
// StoredMode, so the next save goes to that record.
bool TCreportForm::LoadStoredTemplate()
{
    const std::optional<QByteArray> bytes = PrintTemplates::readContent(DataBaseName, TemplateTable, PrintID);
    if (!bytes) {
        ShowPromptMsg(QStringLiteral("数据库里没有找到报表模版文件"));
        return false;
    }
    // The content this window starts from. Later saves pass it along, and the ChangedByOther error
    // tells that somebody else has saved since.
    m_storedContent = bytes;
    m_undoing = true;
    const bool ok = ReportControl1->LoadFromBytes(*bytes);
    m_undoing = false;
    if (!ok)
        return false; // refused: the template and its mode stay as they were
    // As with a file, undo must not lead back into the template that was open before.
    m_undo.clear();
    Zoom = 100;
    ApplyZoom();
    StoredMode = true;
    setCaption();
    return true;
}

// The result tells askToSave() whether closing may go on, so a refused or failed save must not
// give true. StoredMode is tested first and therefore wins when both modes are set.
bool TCreportForm::SaveTemplate()
{
    if (StoredMode) {
        if (PrintID.isEmpty()) {
            ShowPromptMsg(QStringLiteral("没有报表模板记录编号,报表模板不能保存"));
            return false;
        }
        if (TemplateTable.isEmpty()) {
            ShowPromptMsg(QStringLiteral("没有保存模板文件的路经或数据表,不能保存报表模板文件"));
            return false;
        }
        const QByteArray content = ReportControl1->SaveToBytes();
        try {
            PrintTemplates::saveContent(DataBaseName, TemplateTable, PrintID, content, m_storedContent);
        } catch (const DbError &e) {
            if (e.kind() == DbError::Kind::ChangedByOther) {
                // Another workstation saved the template since: theirs stays.
                ShowPromptMsg(e.message());
                return false;
            }
            ShowPromptMsg(QStringLiteral("报表模板保存过程发生错误"));
            throw;
        }
        // The bytes just written become the basis for the next save; with the old ones kept, a
        // second save from this window could look like a change by someone else.
        m_storedContent = content;
        Saved = true;
        return true;
    }
    if (FileMode) {
        // FileMode without a name is the state after closeTemplate(), so the user is asked where
        // to save.
        if (FileName.isEmpty())
            return SaveTemplateAs();
        // A file that cannot be written has been named to the user; the template stays unsaved.
        if (!ReportControl1->SaveToFile(FileName))
            return false;
        Saved = true;
    }
    return true;
}

bool TCreportForm::SaveTemplateAs()
{
    const int choice = SelectOneOfTwo(QStringLiteral("将报表模板保存到数据库里"), QStringLiteral("将报表模板保存到其它地方"),
                                      QStringLiteral("操作选择窗口"));
    if (choice == 1)
        return saveIntoDatabase();
    if (choice == 2)
        return saveIntoFile();
    // Any answer other than the two choices means that nothing was saved.
    return false;
}

bool TCreportForm::saveIntoDatabase()
{
    if (TemplateTable.isEmpty() || !PrintTemplates::isTemplateTable(TemplateTable)) {
        ShowPromptMsg(QStringLiteral("没有保存模板文件的路经或数据表,不能保存报表模板文件"));
        return false;
    }
    TSavePrintTableForm title(this);
    if (DialogRunner::exec(&title) != QDialog::Accepted) {
        ShowPromptMsg(QStringLiteral("报表模板没有保存到数据库里"));
        return false;
    }
    const QString name = title.KQEdit1->text(); // as typed
    const QByteArray content = ReportControl1->SaveToBytes();
    // A template saved into the database before from this window is renamed and
    // overwritten; otherwise a new one is added (also for a stored template opened here).
    const bool known = m_savedHere && !PrintID.isEmpty();
    // Begins with the id already known, which is what replace() needs; for a new template the id
    // is overwritten below.
    PrintTemplates::CatalogueRow row{PrintIndex, name, PrintType, PrintID};
    try {
        if (known) {
            // The former title goes along with the new one in row, so one call both renames the
            // template and writes its content.
            PrintTemplates::replace(DataBaseName, TemplateTable, row, m_storedName, content, m_storedContent);
        } else {
            // add() receives the address of the id besides the row and may settle on another than
            // the one proposed here. That is why PrintID is taken from row after the call.
            row.PrintId = PrintTemplates::newPrintId(DataBaseName, TemplateTable);
            if (PrintTemplates::add(DataBaseName, TemplateTable, row, content, &row.PrintId) ==
                PrintTemplates::AddResult::LimitReached) {
                ShowPromptMsg(PrintTemplates::limitMessage());
                return false;
            }
        }
    } catch (const DbError &e) {
        if (e.kind() == DbError::Kind::ChangedByOther) {
            ShowPromptMsg(e.message());
            return false;
        }
        ShowErrorMsg(e.message());
        ShowPromptMsg(QStringLiteral("报表模板标题保存过程发生错误"));
        return false;
    }
    // Reached only after a successful save; the refusals above return with these fields untouched.
    // From here SaveTemplate() writes to this id without asking for a title, and with m_savedHere
    // set the next save into the database renames this template instead of adding another.
    m_storedContent = content;
    m_storedName = row.PrintName;
    PrintID = row.PrintId;
    TemplateName = row.PrintName;
    m_savedHere = true;
    Saved = true;
    StoredMode = true;
    setCaption();
    return true;
}

bool TCreportForm::saveIntoFile()
{
    QFileDialog dialog(this, QStringLiteral("保存报表模板文件"), FileMode ? FileName : QString(),
                       QStringLiteral("报表模板文件 (*.Rep);;All Files (*.*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets one: bill becomes bill.Rep.
    dialog.setDefaultSuffix(QStringLiteral("Rep"));
    if (DialogRunner::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString name = dialog.selectedFiles().constFirst();
    if (!ReportControl1->SaveToFile(name))
        return false;
    Saved = true;
    // Reading the file back takes over its name, sets FileMode, clears the undo stack and updates
    // the caption in one go.
    OpenTemplateFile(name);
    UpdateOldies();
    return true;
}

void TCreportForm::openTemplate()
{
    const int choice = SelectOneOfTwo(QStringLiteral("打开保存在数据库里的报表模板"),
                                      QStringLiteral("打开保存在其它地方的报表模板"), QStringLiteral("操作选择窗口"));
    if (choice == 1) {
        if (TemplateTable.isEmpty()) {
            ShowPromptMsg(QStringLiteral("没有保存模板的文件或数据表,不能打开报表模板文件"));
            return;
        }
        TSavePrintTableEditForm list(this);
        list.PrintIndex = PrintIndex;
        list.PrintType = PrintType;
        list.TemplateTable = TemplateTable;
        list.DataBaseName = DataBaseName;
        if (DialogRunner::exec(&list) != QDialog::Accepted)
            return;
        const PrintTemplates::CatalogueRow row = list.chosen();
        // LoadStoredTemplate() reads PrintID, so the new id is set first and the old one put back
        // on failure. Otherwise a later save could write the current drawing over a template that
        // was never opened.
        const QString oldId = PrintID;
        PrintID = row.PrintId;
        if (!LoadStoredTemplate()) {
            PrintID = oldId;
            return;
        }
        // m_storedName is the former title that replace() is given when the template is saved
        // under another one.
        TemplateName = m_storedName = row.PrintName;
        setCaption();
    } else if (choice == 2) {
        QFileDialog dialog(this, QStringLiteral("打开报表模板文件"), QString(),
                           QStringLiteral("报表模板文件 (*.Rep);;All Files (*.*)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (DialogRunner::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        const QString name = dialog.selectedFiles().constFirst();
        if (!OpenTemplateFile(name))
            return;
        // Only the last suffix is taken off: bill.a.Rep gives the title bill.a.
        TemplateName = QFileInfo(name).completeBaseName();
        UpdateOldies();
        // Reached only once the file has been read; a refused file leaves the mode as it was. With
        // StoredMode still set, SaveTemplate() would keep writing to the database record instead
        // of the file.
        StoredMode = false;
    }
}

void TCreportForm::closeTemplate()
{
    if (!AskQuestionFor(this, QStringLiteral("确实要关闭报表吗？")))
        return;
    FileMode = true;
    FileName.clear();
    // Dropped before ClearTemplate() removes the cells, so that CurrentCell does not point at one
    // that is gone.
    ReportControl1->CurrentCell = nullptr;
    ReportControl1->EndCellEdit();
    ReportControl1->ClearTemplate();
    ReportControl1->SavedPageWidth = 0;
    ReportControl1->CalcPageSize();
    TemplateName.clear();
    StoredMode = false;
    setCaption();
    FitToWindow();
}

void TCreportForm::newTable()
{
    TfrmNewTable dialog(this);
    int columns = 0, rows = 0;
    // The numbers are used only if the dialog was accepted and values() could supply both, so the
    // zeros above do not reach NewTable().
    if (DialogRunner::exec(&dialog) == QDialog::Accepted && dialog.values(&columns, &rows))
        ReportControl1->NewTable(columns, rows);
    FileMode = true;
    StoredMode = false;
}

void TCreportForm::verticalSplit()
{
    if (!ReportControl1->CurrentCell)
        return;
    TVSplitForm dialog(this);
    if (DialogRunner::exec(&dialog) == QDialog::Accepted)
        ReportControl1->VSplitCell(dialog.Count->value());
}

void TCreportForm::diagonal()
{
    if (!ReportControl1->CurrentCell)
        return;
    TDiagonalForm dialog(this);
    if (DialogRunner::exec(&dialog) == QDialog::Accepted)
        ReportControl1->SetCellDiagonal(dialog.flags());
}

void TCreportForm::borders()
{
    if (!ReportControl1->LastSelectedCell) {
        warnBox(this, QStringLiteral("警告"), QStringLiteral("请选择单元格!!!"));
        return;
    }
    TBorderForm dialog(this);
    // The boxes start from the lines of the current cell. If only LastSelectedCell is set, the
    // dialog keeps its own start values.
    if (const TReportCell *c = ReportControl1->CurrentCell) {
        dialog.LeftCheck->setChecked(c->LeftLine);
        dialog.TopCheck->setChecked(c->TopLine);
        dialog.RightCheck->setChecked(c->RightLine);
        dialog.BottomCheck->setChecked(c->BottomLine);
        dialog.LeftWidth->setValue(c->LeftLineWidth);
        dialog.TopWidth->setValue(c->TopLineWidth);
        dialog.RightWidth->setValue(c->RightLineWidth);
        dialog.BottomWidth->setValue(c->BottomLineWidth);
    }
    // The four switches and then the four widths are passed in the order left, top, right, bottom.
    if (DialogRunner::exec(&dialog) == QDialog::Accepted)
        ReportControl1->SetCellLines(dialog.LeftCheck->isChecked(), dialog.TopCheck->isChecked(),
                                     dialog.RightCheck->isChecked(), dialog.BottomCheck->isChecked(),
                                     dialog.LeftWidth->value(), dialog.TopWidth->value(), dialog.RightWidth->value(),
                                     dialog.BottomWidth->value());
    Saved = false;
}

void TCreportForm::colours()
{
    if (!ReportControl1->LastSelectedCell) {
        warnBox(this, kHint, QStringLiteral("请选择单元格!!!"));
        return;
    }
    TColorForm dialog(this);
    if (DialogRunner::exec(&dialog) == QDialog::Accepted)
        ReportControl1->SetCellColor(dialog.TextColor, dialog.BackColor);
}

// Prints the drawing as it stands in the window: the current content goes to the runtime as bytes,
// so unsaved changes are included, and neither Saved nor the stored template is touched.
void TCreportForm::runPrint(bool preview)
{
    QBuffer b;
    b.setData(ReportControl1->SaveToBytes());
    b.open(QIODevice::ReadOnly);
    if (!ReportRunTime1->LoadTemplateStream(b, 0))
        return;
    ReportRunTime1->SetVarValue(QStringLiteral("单位名称"), UnitName);
    ReportRunTime1->Title = TemplateName;
    if (preview) {
        ReportRunTime1->DefaultDataSet = BookmarkDataSet;
        ReportRunTime1->PreviewReport(true);
    } else {
        ReportRunTime1->PrintReport(true);
    }
}

void TCreportForm::applyFontBoxes()
{
    if (!ReportControl1->CurrentCell)
        return;
    bool ok = false;
    // The size box can be typed in and reports each change of its text, so the text may be empty
    // or no number at this point. An empty text or 0 gives 9; typing 14 passes through 1 on the
    // way.
    int size = SizeBox->currentText().toInt(&ok);
    if (!ok || size < 1)
        size = 9;
    QFont f(FontBox->currentFont().family());
    f.setPointSize(size);
    f.setBold(BoldAction->isChecked());
    f.setItalic(ItalicAction->isChecked());
    f.setUnderline(UnderlineAction->isChecked());
    // The whole font is set, not just the attribute that changed: pressing bold also gives the
    // cell the family and size shown in the boxes.
    ReportControl1->SetCellFont(LogFontFromFont(f));
}

void TCreportForm::applyAlignment()
{
    // Gives the place of the pressed button in the group that begins at first, or 3 when none is
    // down. With centre and bottom pressed, group(0) is 1 and group(3) is 2, which makes
    // SetCellAlign(1, 2).
    auto group = [this](int first) {
        for (int k = 0; k < 3; ++k)
            if (AlignActions[first + k]->isChecked())
                return k;
        return 3;
    };
    ReportControl1->SetCellAlign(group(0), group(3));
}

void TCreportForm::chooseFont()
{
    if (!ReportControl1->LastSelectedCell) {
        warnBox(this, kHint, QStringLiteral("请选择单元格!!!"));
        return;
    }
    // A selection can exist without a current cell; the last selected one then stands in, and the
    // test above has made sure of it. The cell supplies only the text colour, while the font comes
    // from CurrentLogFont.
    const TReportCell *cell = ReportControl1->CurrentCell ? ReportControl1->CurrentCell : ReportControl1->LastSelectedCell;
    TFontForm dialog(FontFromLogFont(ReportControl1->CurrentLogFont), cell->TextColor, this);
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    ReportControl1->SetCellFont(LogFontFromFont(dialog.selectedFont()));
    ReportControl1->SetCellTextColor(dialog.textColor());
}

void TCreportForm::fillPicture()
{
    if (!needsCell(QStringLiteral("请先选择单元格!!!")))
        return;
    QFileDialog dialog(this, QString(), QString(),
                       QStringLiteral("Bitmaps (*.bmp *.jpg *.jpeg *.ico);;*.bmp;;*.jpg;;*.jpeg;;*.ico"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (DialogRunner::exec(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        ReportControl1->LoadCellPicture(ReportControl1->CurrentCell, dialog.selectedFiles().constFirst());
}

void TCreportForm::clearPicture()
{
    if (!needsCell(QStringLiteral("请先选择单元格!!!")))
        return;
    ReportControl1->ClearCellPicture(ReportControl1->CurrentCell);
    ReportControl1->update();
}

// True means that closing may go on: nothing is unsaved, the user gave up the changes, or the save
// succeeded. Yes followed by a failed or abandoned save gives false, so the window stays open with
// the work still in it.
bool TCreportForm::askToSave()
{
    if (Saved)
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("注意"),
                    QStringLiteral("保存报表按“是”，不保存报表按“否”，取消本次操作按“取消”"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    switch (DialogRunner::exec(&box)) {
    case QMessageBox::Yes: return SaveTemplate();
    case QMessageBox::No: return true;
    default: return false;
    }
}

void TCreportForm::closeEvent(QCloseEvent *event)
{
    if (!m_closingAsked && !askToSave()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent() calls reject(), which ends in done(); with the flag already set,
    // done() does not ask a second time.
    m_closingAsked = true;
    QDialog::closeEvent(event);
}

void TCreportForm::done(int result)
{
    // Escape, accept() and reject() arrive here without a close event, so the question has to be
    // asked here as well. Returning without calling the base class keeps the dialog open.
    if (!m_closingAsked && !askToSave())
        return;
    m_closingAsked = true;
    QDialog::done(result);
}

} // namespace velmora
