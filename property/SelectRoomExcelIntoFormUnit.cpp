/*
 * Imports rooms from the first sheet of an Excel file by way of the opener's TargetRoomQuery.
 * OpenSheetFile reads the file into m_sheet and shows it through a SheetModel; OkClick then checks
 * the sheet, has its columns paired in a TSelectRoomExcelFieldForm, asks for consent and hands the
 * sheet with the stored pairs to ImportSheetRooms. The model points to the sheet without owning
 * it, so closeSheet takes the model away before the sheet. m_importing joins OkClick to FormClose:
 * while it is set, the window refuses to close.
 */
#include "SelectRoomExcelIntoFormUnit.h"
#include "SelectRoomExcelFieldFormUnit.h"

#include "DataSource.h"
#include "ErrorMsgUnit.h"
#include "ImportRoomUnit.h"
#include "KQBaseFormUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQThreadUnit.h"
#include "Prompt.h"
#include "SheetReader.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QAbstractTableModel>
#include <QFileDialog>
#include <QHeaderView>
#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The open sheet in the grid: the first row gives the headings, the others the rows.
class SheetModel : public QAbstractTableModel {
public:
    // The model keeps the pointer, so the sheet must outlive it; the headings are read once, here.
    SheetModel(const Sheet *sheet, QObject *parent) : QAbstractTableModel(parent), m_sheet(sheet), m_names(sheet->columnNames()) {}
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The heading row is not counted, and max keeps an empty sheet at 0 instead of -1. A valid
        // parent has no rows, as a flat table has no children.
        return parent.isValid() ? 0 : std::max(0, m_sheet->rowCount() - 1);
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_names.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // Model row 0 is sheet row 1, the first one below the headings; the row header numbers it
        // 1.
        return m_sheet->text(index.row() + 1, index.column());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? QVariant(m_names.value(section)) : QVariant(section + 1);
    }

private:
    const Sheet *m_sheet;
    QStringList m_names;
};

// "64MB", "4KB", "100字节".
QString byteSize(qint64 bytes)
{
    constexpr qint64 kKb = 1024, kMb = 1024 * 1024;
    // A unit is used only when it divides the limit exactly, so the text never rounds: 67108864
    // gives 64MB, 1572864 gives 1536KB and 1500 gives 1500字节.
    if (bytes >= kMb && bytes % kMb == 0)
        return QString::number(bytes / kMb) + QStringLiteral("MB");
    if (bytes >= kKb && bytes % kKb == 0)
        return QString::number(bytes / kKb) + QStringLiteral("KB");
    return QString::number(bytes) + QStringLiteral("字节");
}

// Why a file did not open, for the line under its path.
QString openFailureText(const SheetReadResult &read)
{
    if (read.error != SheetError::TooLarge)
        return QStringLiteral("该文件打开过程发生错误,数据不能导入");
    const QString tooLarge = QStringLiteral("该文件太大,数据不能导入:");
    switch (read.limit) {
    case SheetLimit::Rows:
        return tooLarge + QStringLiteral("工作表最多可有%1行").arg(read.limitValue);
    case SheetLimit::Cells:
        return tooLarge + QStringLiteral("工作表最多可有%1个单元格").arg(read.limitValue);
    case SheetLimit::MemberBytes:
        return tooLarge + QStringLiteral("工作表解压后最多可有%1").arg(byteSize(read.limitValue));
    case SheetLimit::FileBytes:
        return tooLarge + QStringLiteral("文件最多可有%1").arg(byteSize(read.limitValue));
    // Too large with no limit named: the text after the switch puts it down to memory.
    case SheetLimit::None:
        break;
    }
    return QStringLiteral("该文件太大,内存不足,数据不能导入");
}

} // namespace

TSelectRoomExcelIntoForm::TSelectRoomExcelIntoForm(QWidget *owner)
    : TOkCloseDialog(owner, QStringLiteral("开始导入"), QStringLiteral("关闭"), false)
{
    setObjectName(QStringLiteral("SelectRoomExcelIntoForm"));
    setWindowTitle(QStringLiteral("房产资料从Excel文件导入窗口"));

    auto makeQuery = [this](const char *name, const QString &sql) {
        auto *q = new TKQQuery(this);
        q->setObjectName(QLatin1String(name));
        KQInitQueryInfo(q);
        q->setSql({sql});
        return q;
    };
    QyField = makeQuery("QyField", QStringLiteral("SELECT  *  FROM  KQ_INTO_ROOM_FIELD_TABLE"));
    m_fieldUpdate = new UpdateSql(this);
    // QyField becomes the pairing dialog's PairQuery, which appends records to it, so unlike the
    // other two queries it has an UpdateSql tied to its table.
    QyField->setCachedUpdates(true);
    QyField->UseTable(QStringLiteral("KQ_INTO_ROOM_FIELD_TABLE"), m_fieldUpdate);
    QyField->setSql({QStringLiteral("SELECT  *  FROM  KQ_INTO_ROOM_FIELD_TABLE")});
    QyRoomField = makeQuery("QyRoomField", QStringLiteral("SELECT * FROM SYS_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER"));
    // Matches rows whose TEXT_FIELD1 holds its own name as text. This is what the window shows
    // until a sheet is opened.
    QyShow = makeQuery("QyShow",
                       QStringLiteral("SELECT  *  FROM  KQ_INTO_ROOM_SHOW_TABLE WHERE TEXT_FIELD1 = 'TEXT_FIELD1'"));

    auto *label = new QLabel(QStringLiteral("选择记录房产资料的Excel文件(为防止导入错误或重复的房产资料，建议先将房产资料导入到"
                                            "一个没房产资料的房产项目里，然后再移动到选择的房产项目)"),
                             this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    EditFile = new TKQComboEdit(this);
    EditFile->setObjectName(QStringLiteral("EditFile"));
    EditFile->setReadOnly(true);
    EditFile->setGlyphKind(gkEllipsis);
    connect(EditFile, &TKQCustomComboEdit::OnButtonClick, this, [this] { chooseFile(); });

    m_showSource = new DataSource(this);
    m_showSource->setObjectName(QStringLiteral("DSShow"));
    m_showSource->setDataset(QyShow);
    DBGridShow = new TKQNDBGrid(this);
    DBGridShow->setObjectName(QStringLiteral("DBGridShow"));
    DBGridShow->setDataSource(m_showSource);
    DBGridShow->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridSheet = new QTableView(this);
    DBGridSheet->setObjectName(QStringLiteral("DBGridSheet"));
    DBGridSheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addWidget(DBGridShow);
    Pages->addWidget(DBGridSheet);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);

    auto *body = new QVBoxLayout;
    body->addWidget(label);
    body->addWidget(EditFile);
    body->addWidget(Pages, 1);
    body->addWidget(ProgressBar1);
    setBody(body);
    // The lists take the window's height, not the spacing around them.
    static_cast<QBoxLayout *>(layout())->setStretch(1, 1);
    resize(760, 520);
}

TSelectRoomExcelIntoForm::~TSelectRoomExcelIntoForm()
{
    // Members are destroyed before the child widgets, so without this the model under DBGridSheet
    // would for a while point to a freed sheet.
    closeSheet();
}

void TSelectRoomExcelIntoForm::FormShow()
{
    EditFile->setColor(G().EditColor);
    EditFile->setColorOnFocus(G().FocusColor);
    for (QWidget *grid : {static_cast<QWidget *>(DBGridShow), static_cast<QWidget *>(DBGridSheet)}) {
        QPalette p = grid->palette();
        p.setColor(QPalette::Base, G().EditColor);
        grid->setPalette(p);
    }
    QyShow->OpenQuery();
    // A sheet opened earlier is still in m_sheet when the window is shown again, as closing just
    // hides it.
    Pages->setCurrentWidget(m_sheet ? static_cast<QWidget *>(DBGridSheet) : DBGridShow);
    EditFile->setFocus();
}

void TSelectRoomExcelIntoForm::FormClose(TCloseAction &action)
{
    action = m_importing ? caNone : caHide;
}

void TSelectRoomExcelIntoForm::closeSheet()
{
    if (QAbstractItemModel *old = DBGridSheet->model()) {
        // A view does not delete the model it is given, so the old one is detached first and
        // deleted here, while m_sheet is still alive.
        DBGridSheet->setModel(nullptr);
        delete old;
    }
    m_sheet.reset();
}

void TSelectRoomExcelIntoForm::chooseFile()
{
    QFileDialog dialog(this, QStringLiteral("选择记录客户资料的Excel文件"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Excel (*.xls *.xlsx)"));
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    const QString path = dialog.selectedFiles().value(0);
    if (!path.isEmpty())
        OpenSheetFile(path);
}

bool TSelectRoomExcelIntoForm::OpenSheetFile(const QString &path)
{
    // The old sheet goes before the new file is read, so after a failure the path is shown but
    // m_sheet is null, and OkClick refuses with its own message for that case.
    closeSheet();
    EditFile->setText(path);
    SheetReadResult read = ReadFirstSheet(path, ReadLimits);
    if (!read.ok()) {
        Pages->setCurrentWidget(DBGridShow);
        ShowPromptMsg(QStringLiteral("Excel文件:") + path + QLatin1Char('\n') + openFailureText(read));
        EditFile->setFocus();
        return false;
    }
    m_sheet = std::make_unique<Sheet>(std::move(read.sheet));
    DBGridSheet->setModel(new SheetModel(m_sheet.get(), DBGridSheet));
    const int width = DBGridSheet->fontMetrics().averageCharWidth() * 15;
    for (int c = 0; c < m_sheet->columnCount(); ++c)
        DBGridSheet->setColumnWidth(c, width);
    Pages->setCurrentWidget(DBGridSheet);
    // A QProgressBar with a range of 0 to 0 shows a busy animation, so a sheet with headings alone
    // gets 1 rather than 0.
    ProgressBar1->setMaximum(std::max(1, m_sheet->rowCount() - 1));
    ProgressBar1->setValue(0);
    return true;
}

void TSelectRoomExcelIntoForm::OkClick()
{
    auto refuse = [this](const char *message) {
        ShowPromptMsg(QString::fromUtf8(message));
        EditFile->setFocus();
    };
    if (EditFile->text().trimmed().isEmpty())
        return refuse("必须选择要导入房产资料的Excel文件");
    if (!m_sheet)
        return refuse("没有打开Excel文件");
    // No rows at all and headings alone are told apart: a rowCount of 0 stops here, 1 stops at the
    // next check, and 2 means one row to import.
    if (m_sheet->rowCount() == 0)
        return refuse("打开的Excel文件里没有房产资料");
    if (m_sheet->rowCount() < 2)
        return refuse("Excel文件里没有房产资料");
    if (!TargetRoomQuery)
        return;

    // Reopened so that the pairing dialog, which opens this query only when it is not active,
    // works from the current field layout.
    QyRoomField->CloseQuery();
    QyRoomField->OpenQuery();
    {
        TSelectRoomExcelFieldForm pairing(this);
        pairing.RoomFieldQuery = QyRoomField;
        pairing.PairQuery = QyField;
        pairing.SheetColumns = m_sheet->columnNames();
        ForceFocus(&pairing);
        // Closing the pairing dialog without OK ends this window as well, with nothing imported.
        if (DialogRunner::exec(&pairing) != QDialog::Accepted) {
            CloseWithResult(QDialog::Accepted);
            return;
        }
    }
    // Answering no leaves the window open; the pairs are already stored by then and are offered
    // again next time.
    if (!AskQuestion(QStringLiteral("是否开始导入")))
        return;

    const int rows = m_sheet->rowCount() - 1;
    ProgressBar1->setMaximum(std::max(1, rows));
    ProgressBar1->setValue(0);
    TKQThread progress(this);
    progress.setCaption(QStringLiteral("正在导入....."));
    progress.setKind(crCopy);
    progress.setProgressBar1(true);
    progress.SetMax1(rows);
    progress.Start();
    TErrorMsgForm errors(this);
    errors.setObjectName(QStringLiteral("ErrorMsgForm"));
    // The progress window's polls run the event loop: the window's own controls wait meanwhile.
    auto controlsEnabled = [this](bool on) {
        // FormClose looks at this flag, because disabled buttons do not stop the window being
        // closed from its title bar.
        m_importing = !on;
        Button_Ok->setEnabled(on);
        Button_Close->setEnabled(on);
        EditFile->setEnabled(on);
    };
    controlsEnabled(false);
    // The pairs are read back from the table the pairing dialog has just written, not taken from
    // its lists. The callback moves both progress displays, and its result tells the import
    // whether a stop was asked for.
    const RoomImportReport report = ImportSheetRooms(
        TargetRoomQuery, TargetRegionId, *m_sheet, ReadRoomImportPairs(TargetRoomQuery->databaseName()), [&](int row) {
            ProgressBar1->setValue(row);
            progress.SetPosition1(row);
            return progress.IsStopped();
        });
    progress.Stop();
    controlsEnabled(true);
    ProgressBar1->setValue(0);
    ImportedRooms = report.imported;
    for (const QString &line : report.errorLines)
        errors.addLine(line);
    // A stopped import returns before the error lines are shown, and the window stays open for
    // another try.
    if (report.stopped) {
        ShowPromptMsg(QStringLiteral("房产资料导入已停止，没有导入房产资料"));
        return;
    }
    if (!errors.lines().isEmpty())
        DialogRunner::exec(&errors);
    // Without a commit no totals are shown and the window stays open, after whatever error lines
    // there were.
    if (!report.committed)
        return;
    ShowPromptMsg(QStringLiteral("房产资料导入完成：导入%1条，没能导入%2条").arg(report.imported).arg(report.refused));
    CloseWithResult(QDialog::Accepted);
}

VELMORA_REGISTER_KIND(velmora::kinds::SelectRoomExcelInto, TSelectRoomExcelIntoForm);

} // namespace velmora
