/*
 * Prints, previews, changes, adds and deletes the report templates of one print key, and exports
 * the caller's rows to Excel. takeRequest() has to come before the first show, because that show
 * configures the report runtime from the request and fills the list. The radio buttons carry the
 * titles from Templates; an action turns the checked title back into a catalogue row through
 * chooseTemplate(), which leaves it in Located for the loading, editing or deleting that follows.
 * Designers run as modal dialogs set up from the same request, and the list is filled again when
 * one closes.
 */
#include "SelectPrintTableFormUnit.h"

#include "Dataset.h"
#include "DbError.h"
#include "DatasetRows.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "Prompt.h"
#include "ReportRunTime.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"
#include "creport.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kWholePage = QStringLiteral("整页打印");

// The hook is a static inside a function, so it is built on first use and does not depend on the
// order in which globals are initialised. One hook serves every form in the process.
std::function<void(TCreportForm *)> &designerHook()
{
    static std::function<void(TCreportForm *)> hook;
    return hook;
}

struct Prompts {
    // In the order chooseTemplate() tests them: no templates at all, none checked, and the checked
    // one no longer in the catalogue.
    QString none, notChosen, notFound;
};

// Puts the dataset back on the row it was on, whatever the print did.
class KeepPosition {
public:
    explicit KeepPosition(Dataset *ds) : m_ds(ds)
    {
        // A dataset that is null, closed or empty has no row to mark; clearing m_ds then makes the
        // destructor do nothing.
        if (m_ds && m_ds->active() && !m_ds->isEmpty())
            m_mark = m_ds->bookmark();
        else
            m_ds = nullptr;
    }
    ~KeepPosition()
    {
        if (m_ds)
            m_ds->gotoBookmark(m_mark);
    }

private:
    // Turns null if the dataset is destroyed during the report, so the destructor does not reach
    // for a dead object.
    QPointer<Dataset> m_ds;
    Bookmark m_mark = 0;
};

} // namespace

TSelectPrintTableForm::TSelectPrintTableForm(QWidget *parent)
    : QDialog(parent), DataBaseName(QString::fromLatin1(kMainDatabaseName))
{
    setObjectName(QStringLiteral("SelectPrintTableForm"));
    setWindowTitle(QStringLiteral("打印报表选择窗口"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    setFixedSize(393, 270);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(5, 5, 383, 180);
    (new QVBoxLayout(RadioGroup1))->setAlignment(Qt::AlignTop);
    RadioButtons = new QButtonGroup(this);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 190, 393, 80);
    CheckBox1 = new QCheckBox(QStringLiteral("不满整页按整页打印"), panel);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->move(32, 3);
    // The member pointer is taken by reference, so one call both creates the button and fills its
    // field. Without setAutoDefault(false), QDialog would let Enter press one of these buttons.
    auto add = [&](QPushButton *&b, const char *name, const QString &caption, int left, int top) {
        b = new QPushButton(caption, panel);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, top, 75, 25);
        b->setAutoDefault(false);
    };
    add(button_Add, "button_Add", QStringLiteral("新增报表"), 5, 20);
    add(button_Edit, "button_Edit", QStringLiteral("修改报表"), 80, 20);
    add(Button_Delete, "Button_Delete", QStringLiteral("删除报表"), 155, 20);
    add(Button_Pre, "Button_Pre", QStringLiteral("打印预览"), 230, 20);
    add(Button_Print, "Button_Print", QStringLiteral("打印[F11]"), 305, 20);
    add(Button_Excel, "Button_Excel", QStringLiteral("导到Excel"), 117, 45);
    add(Button_Close, "Button_Close", QStringLiteral("关闭[F12]"), 192, 45);
    Button_Excel->setEnabled(false);

    ReportRunTime1 = new TReportRunTime(this);
    ReportRunTime1->setObjectName(QStringLiteral("ReportRunTime1"));
    KQExcel = new TKQExcel(this);
    KQExcel->setObjectName(QStringLiteral("KQExcel"));

    connect(button_Add, &QPushButton::clicked, this, &TSelectPrintTableForm::addClicked);
    connect(button_Edit, &QPushButton::clicked, this, &TSelectPrintTableForm::editClicked);
    connect(Button_Delete, &QPushButton::clicked, this, &TSelectPrintTableForm::deleteClicked);
    connect(Button_Pre, &QPushButton::clicked, this, [this] { printOrPreview(true); });
    connect(Button_Print, &QPushButton::clicked, this, [this] { printOrPreview(false); });
    connect(Button_Excel, &QPushButton::clicked, this, &TSelectPrintTableForm::excelClicked);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
    // Each toggle is stored at once under the key that showEvent() reads back. When showEvent()
    // ticks the box, this runs too and writes "是" again.
    connect(CheckBox1, &QCheckBox::toggled, this,
            [](bool on) { WriteIdValue(kWholePage, on ? QStringLiteral("是") : QStringLiteral("否")); });
}

TSelectPrintTableForm::~TSelectPrintTableForm() = default;

void TSelectPrintTableForm::setDesignerHook(std::function<void(TCreportForm *)> hook) { designerHook() = std::move(hook); }

void TSelectPrintTableForm::takeRequest(const PrintRequest &request)
{
    Request = request;
    Button_Excel->setEnabled(request.ExportEnabled && request.ExportDataSet);
    if (request.ExportDataSet) {
        // The export names its columns: they are written whether the grid shows them or not.
        m_exportRows = std::make_unique<DatasetRows>(request.ExportDataSet.data(), false);
        // KQExcel is handed a bare pointer while m_exportRows keeps the ownership, so the row
        // source must live as long as an export can be started.
        KQExcel->DataSet = m_exportRows.get();
    }
    KQExcel->ReportName = request.ExportReportName;
}

void TSelectPrintTableForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window
    // returns, and m_listed covers later shows by the program. The steps below therefore run once
    // per form.
    if (event->spontaneous() || m_listed)
        return;
    m_listed = true;
    ReportRunTime1->setSetData({});
    ReportRunTime1->DefaultDataSet = Request.BookmarkDataSet;
    // The path is wrapped into one statement: the path Orders gives SetDataSet(Orders); while an
    // empty path leaves the list empty, as set above.
    if (!Request.MasterDataSetPath.isEmpty())
        ReportRunTime1->setSetData({QStringLiteral("SetDataSet(") + Request.MasterDataSetPath + QStringLiteral(");")});
    if (!Button_Excel->isEnabled()) {
        Button_Excel->hide();
        // Alone in its row now, the close button moves from 192 to 155, near the middle of the 393
        // wide form; the exact middle would be (393 - 75) / 2 = 159.
        Button_Close->move(155, Button_Close->y());
    }
    if (Request.PrintIndex.isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有GPRINT_INDEX"));
        return;
    }
    FillTemplateList();
    CheckBox1->setChecked(ReadIdFlag(kWholePage));
}

void TSelectPrintTableForm::FillTemplateList()
{
    // buttons() returns a copy of the group's list, so buttons can be removed and deleted while
    // the loop runs.
    for (QAbstractButton *b : RadioButtons->buttons()) {
        RadioButtons->removeButton(b);
        delete b;
    }
    Templates = Request.PrintIndex.isEmpty() ? QList<PrintTemplates::CatalogueRow>()
                                             : PrintTemplates::list(DataBaseName, Request.PrintIndex);
    // Only the shown list is cut at the limit; nothing is removed from the database.
    if (Templates.size() > PrintTemplates::kMaxPerKey)
        Templates.resize(PrintTemplates::kMaxPerKey);
    int i = 0;
    for (const PrintTemplates::CatalogueRow &r : std::as_const(Templates)) {
        auto *b = new QRadioButton(r.PrintName, RadioGroup1);
        b->setObjectName(QStringLiteral("Template%1").arg(i + 1));
        RadioGroup1->layout()->addWidget(b);
        // The group id is the index in Templates, while the object name counts from one: the first
        // template has id 0 and the name Template1.
        RadioButtons->addButton(b, i++);
        b->show();
    }
    if (!Templates.isEmpty())
        RadioButtons->button(0)->setChecked(true);
}

// Asks the catalogue again instead of searching Templates, so a template deleted or renamed since
// the list was filled is noticed. Case is ignored and the first match wins. After a false result
// Located still holds its former row, so it may be used only after true.
bool TSelectPrintTableForm::LocateTemplate(const QString &name)
{
    for (const PrintTemplates::CatalogueRow &r : PrintTemplates::list(DataBaseName, Request.PrintIndex))
        if (r.PrintName.compare(name, Qt::CaseInsensitive) == 0) {
            Located = r;
            return true;
        }
    return false;
}

bool TSelectPrintTableForm::chooseTemplate(Use use)
{
    // Indexed by the Use value, so the rows must stay in the order Print, Preview, Change, Delete,
    // and a new Use needs its own row. Use::Change, for example, is 2 and picks the third row.
    static const Prompts prompts[] = {
        {QStringLiteral("没有报表模版记录,不能打印报表"), QStringLiteral("请选择要打印的报表模版"),
         QStringLiteral("没有找到报表模版,不能打印报表")},
        {QStringLiteral("没有报表模版记录,不能预览报表"), QStringLiteral("请选择要预览的报表模版"),
         QStringLiteral("没有找到报表模版,不能预览报表")},
        {QStringLiteral("没有报表模版记录,不能修改报表模版"), QStringLiteral("请选择要修改的报表模版"),
         QStringLiteral("没有找到报表模版,不能修改报表模版")},
        {QStringLiteral("没有报表模版记录,不能删除报表模版"), QStringLiteral("请选择要删除的报表模版"),
         QStringLiteral("没有找到报表模版,不能删除报表模版")},
    };
    const Prompts &p = prompts[int(use)];
    if (Templates.isEmpty()) {
        ShowPromptMsg(p.none);
        return false;
    }
    QAbstractButton *chosen = RadioButtons->checkedButton();
    if (!chosen) {
        ShowPromptMsg(p.notChosen);
        return false;
    }
    if (!LocateTemplate(chosen->text())) {
        ShowPromptMsg(p.notFound);
        return false;
    }
    return true;
}

// Covers adding, changing and deleting. Printing has a right of its own, which printOrPreview()
// tests.
bool TSelectPrintTableForm::mayManage()
{
    if (G().IsSystemUser || Request.Rights.Currency)
        return true;
    ShowPromptMsg(QStringLiteral("您没有报表模版的管理权限"));
    return false;
}

// Loads the template named by Located into the runtime, so it needs a successful chooseTemplate()
// before it. The kind decides which captions the report can resolve: M takes the master fields, MD
// the detail fields, and any other kind is refused before the database is read.
bool TSelectPrintTableForm::LoadSelectedTemplate()
{
    if (Located.PrintType == QLatin1String("M"))
        ReportRunTime1->CaptionTable = Request.MasterFields;
    else if (Located.PrintType == QLatin1String("MD"))
        ReportRunTime1->CaptionTable = Request.DetailFields;
    else {
        ShowPromptMsg(QStringLiteral("没有打印字段列表"));
        return false;
    }
    // The table name comes from the request and must be accepted here before it is used to read
    // the content.
    if (!PrintTemplates::isTemplateTable(Request.TemplateTable)) {
        ShowPromptMsg(QStringLiteral("没有保存模板的文件或数据表,不能打开报表模板文件"));
        return false;
    }
    const std::optional<QByteArray> bytes = PrintTemplates::readContent(DataBaseName, Request.TemplateTable, Located.PrintId);
    if (!bytes) {
        ShowPromptMsg(QStringLiteral("数据库里没有找到报表模版文件"));
        return false;
    }
    // The runtime reads from a device, so the bytes are wrapped in a buffer. QBuffer ignores
    // setData() once it is open, hence this order.
    QBuffer b;
    b.setData(*bytes);
    b.open(QIODevice::ReadOnly);
    return ReportRunTime1->LoadTemplateStream(b, 0);
}

void TSelectPrintTableForm::printOrPreview(bool preview)
{
    if (!Request.Rights.Print) {
        ShowPromptMsg(QStringLiteral("您没有该资料的打印权限"));
        return;
    }
    // The order counts: chooseTemplate() fills Located, which LoadSelectedTemplate() reads. If
    // either fails, nothing is printed.
    if (!chooseTemplate(preview ? Use::Preview : Use::Print) || !LoadSelectedTemplate())
        return;
    // The designer offers the same name in its variable box, so the spelling has to match in both
    // places.
    ReportRunTime1->SetVarValue(QStringLiteral("单位名称"), G().CompanyName);
    ReportRunTime1->DefaultDataSet = Request.BookmarkDataSet;
    ReportRunTime1->AddSpace = CheckBox1->isChecked();
    ReportRunTime1->Title = Located.PrintName;
    KeepPosition keep(Request.BookmarkDataSet);
    if (preview)
        ReportRunTime1->PreviewReport(true);
    else
        ReportRunTime1->PrintReport(true);
}

// The shared last step of adding and changing. The caller has already set CaptionTable and
// PrintType, which depend on the kind; the rest is filled in here. The hook runs last before
// exec(), so it sees the designer fully set up. The list is filled again whatever the dialog
// answers, since a template may have been saved while it was open.
void TSelectPrintTableForm::runDesigner(TCreportForm &designer)
{
    designer.PrintIndex = Request.PrintIndex;
    designer.TemplateTable = Request.TemplateTable;
    designer.MasterDataSetPath = Request.MasterDataSetPath;
    designer.UnitName = G().CompanyName;
    designer.DataBaseName = DataBaseName;
    if (!Request.DesignCaption.isEmpty())
        designer.setWindowTitle(Request.DesignCaption);
    if (designerHook())
        designerHook()(&designer);
    DialogRunner::exec(&designer);
    FillTemplateList();
}

void TSelectPrintTableForm::addClicked()
{
    if (!mayManage())
        return;
    // Tested before the designer opens. Its own save can still meet the limit, as other users may
    // add templates in the meantime.
    if (PrintTemplates::count(DataBaseName, Request.PrintIndex) >= PrintTemplates::kMaxPerKey) {
        ShowPromptMsg(PrintTemplates::limitMessage());
        return;
    }
    // 1 leads to a master template of type M and 2 to a detail template of type MD; any other kind
    // opens no designer.
    if (Request.TemplateKind != 1 && Request.TemplateKind != 2)
        return;
    TCreportForm designer;
    designer.CaptionTable = Request.TemplateKind == 1 ? Request.MasterFields : Request.DetailFields;
    designer.PrintType = Request.TemplateKind == 1 ? QStringLiteral("M") : QStringLiteral("MD");
    if (Request.TemplateKind == 1)
        designer.BookmarkDataSet = Request.BookmarkDataSet;
    runDesigner(designer);
}

void TSelectPrintTableForm::editClicked()
{
    if (!mayManage() || !chooseTemplate(Use::Change))
        return;
    if (Located.PrintType != QLatin1String("M") && Located.PrintType != QLatin1String("MD"))
        return;
    TCreportForm designer;
    const bool master = Located.PrintType == QLatin1String("M");
    designer.CaptionTable = master ? Request.MasterFields : Request.DetailFields;
    designer.PrintType = Located.PrintType;
    designer.PrintID = Located.PrintId;
    designer.TemplateName = Located.PrintName;
    designer.BookmarkDataSet = Request.BookmarkDataSet;
    // runDesigner() sets the database and table again, but LoadStoredTemplate() needs both,
    // together with PrintID, before that.
    designer.DataBaseName = DataBaseName;
    designer.TemplateTable = Request.TemplateTable;
    if (!designer.LoadStoredTemplate())
        return;
    runDesigner(designer);
}

void TSelectPrintTableForm::deleteClicked()
{
    // Evaluated from left to right: a user without the right is told so before any template is
    // looked up, and Located is filled by the time the question is asked.
    if (Request.PrintIndex.isEmpty() || !mayManage() || !chooseTemplate(Use::Delete))
        return;
    if (!AskQuestion(QStringLiteral("请确认是否删除")))
        return;
    PrintTemplates::removeCatalogue(DataBaseName, Located.PrintIndex, Located.PrintName);
    FillTemplateList();
}

// The rows themselves come from the source set in takeRequest(); only the serial column, columns,
// title and sums are passed here.
void TSelectPrintTableForm::excelClicked()
{
    KQExcel->ID = Request.ExportSerialColumn;
    KQExcel->Export(Request.ExportColumns, Request.ExportTitle, Request.ExportSums);
}

void TSelectPrintTableForm::keyPressEvent(QKeyEvent *event)
{
    // A disabled button does not claim its key; the event then goes on to QDialog.
    if (event->key() == Qt::Key_F11 && Button_Print->isEnabled()) {
        Button_Print->click();
        return;
    }
    if (event->key() == Qt::Key_F12 && Button_Close->isEnabled()) {
        Button_Close->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

VELMORA_REGISTER_KIND(kinds::PrintEntry, TSelectPrintTableForm);

} // namespace velmora
