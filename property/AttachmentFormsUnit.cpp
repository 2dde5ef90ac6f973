/*
 * Lists, edits, views and exports the pictures or documents attached to a region, a room or a room
 * model. A TAttachmentMember supplies the tables, columns and captions, so one list form and one
 * editor form serve all of them. The master table holds the list row and the detail table the
 * bytes, both found by the same record id. The list hands its own query to a modal editor, which
 * keeps a chosen file in memory until the row is saved and then writes it from an apply hook.
 * Viewing and exporting read the stored bytes, not the file in memory.
 */
#include "AttachmentFormsUnit.h"

#include "DBControls.h"
#include "Database.h"
#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "JpegImage.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "PopupParts.h"
#include "Prompt.h"
#include "SelectItemUnit.h"
#include "Settings.h"
#include "ShowPictureFormUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kChoiceCaption = QStringLiteral("操作选择窗口");

// The words of the two kinds.
struct KindWords {
    // The two constants below fill these members by position. All are plain strings, so a change
    // of order here compiles without complaint and shows the wrong messages.
    const char *saveWithoutFile;
    // LoadFile puts the stored title in quotes between this text and replaceLast to form one
    // question.
    const char *replaceFirst;
    const char *replaceLast;
    const char *emptyFileName;
    // Shown both for a row without a title and for content shorter than two bytes.
    const char *nothingStored;
    const char *view;
    const char *exportIt;
    // The path of the written file is appended to it.
    const char *afterExport;
    const char *failed;
    const char *deleteSubject; // + "删除过程发生错误"
};
const KindWords kPictureWords{"必须选择要保存的图片文件", "以前保存的图片", "将被新选的图片替换，是否继续",
                              "必须选择要保存的图片",     "没有保存的图片", "浏览图片",
                              "导出图片",                 "图片存放在：",   "图片取出过程发生错误",
                              "该图片资料"};
const KindWords kFileWords{"必须选择要保存的电子文档", "以前保存的电子文档", "将被新选的电子文档替换，是否继续",
                           "必须选择要保存的电子文档", "没有保存的电子文档", "浏览电子文档",
                           "导出电子文档",             "电子文档存放在：",   "电子文档取出过程发生错误",
                           "该电子文档资料"};
const KindWords &words(bool pictures) { return pictures ? kPictureWords : kFileWords; }
QString w8(const char *s) { return QString::fromUtf8(s); }

// The filter only narrows what the dialog shows; LoadFile tests the chosen name and its bytes
// again.
const QString kPictureFilter = QStringLiteral("BMP JPG JPEG (*.BMP *.JPG *.JPEG *.bmp *.jpg *.jpeg)");

// For SQL that is passed on as text and has no parameter: each quote inside is doubled, so O'Neil
// becomes 'O''Neil'.
QString quotedLiteral(const QString &s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// Goes by the end of the name alone, in either case: "Plan.Jpeg" passes, "plan.png" does not.
// Whether the bytes agree with the name is decided later by DecodePictureAs.
bool acceptedPictureType(const QString &fileName)
{
    const QString upper = fileName.toUpper();
    return upper.endsWith(QLatin1String(".BMP")) || upper.endsWith(QLatin1String(".JPG")) ||
           upper.endsWith(QLatin1String(".JPEG"));
}

// A missing dataset, a missing field and a blank value all give the empty string, so callers need
// only one test.
QString text(Dataset *q, const QString &field)
{
    Field *f = q ? q->findField(field) : nullptr;
    return f ? f->asString().trimmed() : QString();
}

// Writes bytes to a file the user chose; the kind's messages either way.
void exportContent(QWidget *owner, const QByteArray &bytes, const QString &title, bool pictures)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The stored title is the proposed name, reduced to its last path part.
    dialog.selectFile(AttachmentFileName(title));
    if (DialogRunner::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    QSaveFile out(path);
    // QSaveFile writes beside the target and replaces it only in commit(), so a short write or a
    // full disk leaves an existing file of that name as it was. The tests run from left to right,
    // and commit() is reached only when all bytes were taken.
    if (path.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        ShowPromptMsg(w8(words(pictures).failed));
        return;
    }
    ShowPromptMsg(w8(words(pictures).afterExport) + QDir::toNativeSeparators(path));
}

} // namespace

// ---------------------------------------------------------------- the members

QString TAttachmentMember::idField() const { return pictures ? QStringLiteral("PICTURE_RECORD_ID") : QStringLiteral("FILE_RECORD_ID"); }
// The picture and document tables differ in these column names, and `pictures` alone selects the
// set. Every SQL text and field access here goes through these methods.
QString TAttachmentMember::orderField() const { return pictures ? QStringLiteral("PICTURE_ORDER") : QStringLiteral("FILE_ORDER"); }
QString TAttachmentMember::titleField() const { return pictures ? QStringLiteral("PICTURE_TITLE_NAME") : QStringLiteral("FILE_TITLE_NAME"); }
QString TAttachmentMember::blobField() const { return pictures ? QStringLiteral("PICTURE_SAVE_NAME") : QStringLiteral("FILE_SAVE_NAME"); }

TWindowDescription TAttachmentMember::listDescription() const
{
    TFieldsDataArray fields;
    // Without orderEntry the order column is neither listed nor edited, yet the table must still
    // have it: FormShow sorts by it and setInsertRules has a rule for it.
    if (orderEntry)
        fields.append({.FieldName = orderField(), .Caption = "序号", .DataType = "N", .Width = 6, .Required = true});
    fields.append({.FieldName = titleField(), .Caption = pictures ? "图片名称" : "文档题目", .DataType = "C", .Width = 30,
                   .Required = true});
    fields.append({.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 30, .FindKind = "T"});
    fields.append({.FieldName = "CREATE_NAME", .DataType = "C", .Width = 10, .FindKind = "T"});
    fields.append({.FieldName = "CREATE_DATE", .DataType = "D", .Width = 12, .FindKind = "D"});
    fields.append({.FieldName = "EDIT_NAME", .DataType = "C", .Width = 10, .FindKind = "T"});
    fields.append({.FieldName = "EDIT_DATE", .DataType = "D", .Width = 12, .FindKind = "D"});
    // The owner and the record id are required but hidden, since the user cannot enter them. The
    // editor sets the owner when a row is added, and the id has its own insert rule.
    fields.append({.FieldName = w8(ownerField), .Caption = w8(ownerField), .DataType = "C", .Required = true,
                   .Visible = false});
    fields.append({.FieldName = idField(), .Caption = "纪录编号重复", .DataType = "C", .Required = true, .Visible = false});
    return {.Table = w8(masterTable),
            .Fields = fields,
            .GridLayoutForm = w8(listForm),
            .GridLayoutTable = w8(layoutTable),
            .Unique = {{.Columns = {idField()}, .Message = "纪录编号重复"}}};
}

TWindowDescription TAttachmentMember::editorDescription() const
{
    // Two across, each editor as wide as both places: the audit columns stand two to a row under them.
    QList<TEditorData> editors;
    // The condition matches the one in listDescription, so the order number is offered for editing
    // exactly where the list shows it.
    if (orderEntry)
        editors.append({.FieldName = orderField(), .Name = "DBEditOrder", .Caption = "序号", .Span = 2});
    editors.append({.FieldName = titleField(), .Name = "EditTitle", .Caption = pictures ? "图片名称" : "文档题目", .Span = 2});
    editors.append({.FieldName = "NOTE", .Name = "DBEditNote", .Caption = "备注", .Span = 2});
    return {.Table = w8(masterTable), .Editors = editors, .Across = 2, .AuditPrefix = "DBEditAudit"};
}

// Each member pairs a master table for the list rows with a detail table for the bytes. listForm
// and editForm become the object names of the windows, and noRowMessage is what the edit button
// says on an empty list.
const TAttachmentMember kRegionPictures{
    .listForm = kinds::SelectRegionPicture.data(), .editForm = kinds::EditRegionPicture.data(), .listCaption = "房产图片保存浏览窗口",
    .editCaption = "房产图片保存窗口", .noRowMessage = "没有图片资料", .viewerCaption = "图片显示窗口",
    .ownerField = "REGION_RECORD_ID", .masterTable = "KQ_REGION_MASTER_PICTURE_TABLE",
    .detailTable = "KQ_REGION_DETAIL_PICTURE_TABLE", .layoutTable = "SYS_SELECT_EMPLOYEE_PICTURE_TABLE",
    .pictures = true, .orderEntry = true, .modelCaption = false};
const TAttachmentMember kRoomPictures{
    .listForm = kinds::SelectRoomPicture.data(), .editForm = kinds::EditRoomPicture.data(), .listCaption = "房产图片资料保存浏览窗口",
    .editCaption = "房产图片保存窗口", .noRowMessage = "没有房产图片资料", .viewerCaption = "房产图片显示窗口",
    .ownerField = "ROOM_RECORD_ID", .masterTable = "KQ_ROOM_MASTER_PICTURE_TABLE",
    .detailTable = "KQ_ROOM_DETAIL_PICTURE_TABLE", .layoutTable = "SYS_SELECT_EMPLOYEE_PICTURE_TABLE",
    .pictures = true, .orderEntry = true, .modelCaption = false};
// modelCaption makes TitleText put the model's name before the project's.
const TAttachmentMember kModelPictures{
    .listForm = kinds::SelectRoomModelPicture.data(), .editForm = kinds::EditRoomModelPicture.data(),
    .listCaption = "户型图片资料保存浏览窗口", .editCaption = "户型图片保存窗口", .noRowMessage = "没有户型图片资料",
    .viewerCaption = "图片显示窗口", .ownerField = "MODEL_RECORD_ID", .masterTable = "KQ_MODEL_MASTER_PICTURE_TABLE",
    .detailTable = "KQ_MODEL_DETAIL_PICTURE_TABLE", .layoutTable = "SYS_SELECT_EMPLOYEE_FILE_TABLE",
    .pictures = true, .orderEntry = true, .modelCaption = true};
// The viewer caption is empty because only pictures are shown in the picture window; documents go
// to the desktop's own program.
const TAttachmentMember kRegionFiles{
    .listForm = kinds::SelectRegionFile.data(), .editForm = kinds::EditRegionFile.data(), .listCaption = "房产电子文档保存浏览窗口",
    .editCaption = "房产电子文档保存窗口", .noRowMessage = "没有电子文档资料", .viewerCaption = "",
    .ownerField = "REGION_RECORD_ID", .masterTable = "KQ_REGION_MASTER_FILE_TABLE",
    .detailTable = "KQ_REGION_DETAIL_FILE_TABLE", .layoutTable = "SYS_SELECT_EMPLOYEE_FILE_TABLE",
    .pictures = false, .orderEntry = true, .modelCaption = false};
const TAttachmentMember kRoomFiles{
    .listForm = kinds::SelectRoomFile.data(), .editForm = kinds::EditRoomFile.data(), .listCaption = "房产电子文档保存浏览窗口",
    .editCaption = "房产电子文档保存窗口", .noRowMessage = "没有房产电子文档资料", .viewerCaption = "",
    .ownerField = "ROOM_RECORD_ID", .masterTable = "KQ_ROOM_MASTER_FILE_TABLE",
    .detailTable = "KQ_ROOM_DETAIL_FILE_TABLE", .layoutTable = "SYS_SELECT_EMPLOYEE_FILE_TABLE",
    .pictures = false, .orderEntry = false, .modelCaption = false};

// ---------------------------------------------------------------- the file outside the database

QString AttachmentFileName(const QString &title)
{
    QString name = title;
    // Both separators count on every platform, and the later one wins: "C:\docs/plan.pdf" becomes
    // "plan.pdf". Without a separator both searches give -1 and the name is kept whole.
    const int cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    name = name.trimmed();
    // These two name folders, not files. LoadFile and OpenAttachmentCopy refuse the empty name
    // returned for them.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

// Only the part after the last dot decides, in either case: "photo.jpg.EXE" counts as a program,
// "setup.exe.txt" does not, and a name without a dot never does.
bool IsProgramFileType(const QString &fileName)
{
    static const QStringList types{
        "exe", "com", "bat", "cmd", "msi", "msp", "scr", "pif", "cpl", "msc", "hta", "lnk", "url", "reg", "inf",
        "vb", "vbs", "vbe", "js", "jse", "mjs", "wsf", "wsh", "ps1", "psm1", "jar", "jnlp", "sh", "bash", "zsh",
        "csh", "ksh", "fish", "command", "tool", "desktop", "run", "bin", "appimage", "deb", "rpm", "apk", "app",
        "py", "pyw", "pl", "rb", "php", "lua", "tcl", "elf", "so", "dll", "x86_64", "xpi", "crx", "action"};
    // Trailing dots and blanks do not hide the type ("evil.sh." is a script as "evil.sh" is).
    QString name = AttachmentFileName(fileName);
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && types.contains(name.mid(dot + 1).trimmed().toLower());
}

// Writes the bytes to a private copy and asks the desktop to open it. The copy is not deleted
// here, because the other program may read it after this call returns. False covers failures,
// which are reported, and the user's refusal, which needs no message; true means only that the
// desktop took the request.
bool OpenAttachmentCopy(const QByteArray &bytes, const QString &title, bool pictures)
{
    const QString failed = w8(words(pictures).failed);
    const QString name = AttachmentFileName(title);
    if (name.isEmpty()) {
        ShowPromptMsg(failed);
        return false;
    }
    // A program file is not refused but needs the user's consent, and the question comes before
    // anything is written to disk.
    if (IsProgramFileType(name) &&
        !AskQuestion(QStringLiteral("\"") + name + QStringLiteral("\"是可以运行的程序或脚本文件，打开它将运行其中的程序，是否继续")))
        return false;
    // The program's private folder; the copy replaces the one a former view left (a link put
    // there is replaced, never written through).
    const QString folder = G().TempDir.isEmpty() ? GetTempDir() : G().TempDir;
    QString path;
    if (!writePrivateCopy(folder, name, bytes, &path)) {
        ShowPromptMsg(failed);
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        ShowPromptMsg(failed);
        return false;
    }
    return true;
}

// Table and column names come from the member's constants and are joined into the text, while the
// id is bound. A missing row and an empty value both give empty bytes, which callers report as
// nothing stored.
QByteArray ReadAttachmentContent(const TAttachmentMember &member, const QString &recordId)
{
    QSqlQuery q = runSql(kDb, QStringLiteral("SELECT ") + member.blobField() + QStringLiteral(" FROM ") +
                                  QLatin1String(member.detailTable) + QStringLiteral(" WHERE ") + member.idField() +
                                  QStringLiteral(" = ?"),
                         {recordId});
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

// ---------------------------------------------------------------- the list

TSelectAttachmentForm::TSelectAttachmentForm(QWidget *owner, const TAttachmentMember &member)
    : TKQAppPopForm(owner), m_member(member)
{
    setObjectName(w8(member.listForm));
    setWindowTitle(w8(member.listCaption));
    resize(800, 460);
    Query->setDatabaseName(kDb);
    Query->SqlType = G().CurrentSqlType;
    describe(member.listDescription());
    // The content row goes with the list row, in the same transaction.
    Query->DetailTable = w8(member.detailTable);
    Query->KeyValue = member.idField();
    Query->DetailDError = w8(words(member.pictures).deleteSubject);

    Label1 = MakeTitleLabel(Panel3, QStringLiteral("Label1"), 769);
    auto *top = new QHBoxLayout(Panel3);
    top->setContentsMargins(0, 0, 0, 4);
    top->addWidget(Label1, 1);

    // The bar: add, edit, delete, the view button and close; the list edits only through its editor.
    button_view = KQBarButton(Panel2, "button_view", w8(words(member.pictures).view));
    KQLeaveOutButtons(this, DS, {button_find, Button_Print, button_Ok, button_save, button_cancel});
    // The cast is unchecked, so Panel2 must keep a horizontal box layout.
    auto *bar = static_cast<QHBoxLayout *>(Panel2->layout());
    // Qt moves a widget that is already in the layout, so the order of this list is the order on
    // the bar.
    for (QPushButton *b : {button_add, button_edit, button_delete, button_view, button_close})
        bar->addWidget(b);
    setClickHandler(button_view, [this](QObject *) { ViewAttachment(); });
    // A double click does the same as the view button.
    DBGridDblClick = [this] { guardControl(this, [this] { ViewAttachment(); }); };
}

TSelectAttachmentForm::~TSelectAttachmentForm()
{
    // A pending edit is dropped first, so that the query is not closed in the middle of one.
    if (Query->isEditing())
        Query->cancel();
    Query->close();
}

// With the model name "A2", an empty ProjectName and the caption "North", the title reads "A2
// North". Other members show CaptionText alone.
QString TSelectAttachmentForm::TitleText() const
{
    // The model list's openers hand the project name as ProjectName or as CaptionText.
    return m_member.modelCaption ? ModelName + QLatin1Char(' ') + (ProjectName.isEmpty() ? CaptionText : ProjectName)
                                 : CaptionText;
}

// The owner's id is written into the rule's text, so the rules hold for one owner only. They are
// set again on showing the list and before each opening of the editor. For a region "R1" the extra
// condition is " REGION_RECORD_ID = 'R1'".
void TSelectAttachmentForm::setInsertRules()
{
    const QString ownerTerm = QStringLiteral(" ") + w8(m_member.ownerField) + QStringLiteral(" = ") + quotedLiteral(OwnerRecordId);
    Query->SetInsertData({{.FieldName = m_member.idField(), .Kind = "T", .Prefix = "A", .Length = 12},
                          {.FieldName = m_member.orderField(), .Kind = "C", .Length = 0, .ExtraWhere = ownerTerm}});
}

// Needs the owner and captions already in place, so takeRequest has to come first. The rows of
// that owner are sorted by order number and then by title, so equal numbers still have a steady
// order.
void TSelectAttachmentForm::FormShow()
{
    TKQAppPopForm::FormShow();
    setInsertRules();
    Label1->setText(TitleText());
    Query->CloseQuery();
    Query->setSqlText(QStringLiteral("SELECT * FROM ") + w8(m_member.masterTable) + QStringLiteral(" WHERE ") +
                      w8(m_member.ownerField) + QStringLiteral(" = :OWNER ORDER BY ") + m_member.orderField() +
                      QLatin1Char(',') + m_member.titleField());
    Query->setParam(QStringLiteral("OWNER"), OwnerRecordId);
    Query->OpenQuery();
}

// Only stores the values. A list already on screen keeps its old rows and title until FormShow
// runs again.
void TSelectAttachmentForm::takeRequest(const AttachmentRequest &r)
{
    OwnerRecordId = r.OwnerRecordId;
    CaptionText = r.CaptionText;
    ModelName = r.ModelName;
    ProjectName = r.ProjectName;
    Rights = r.Rights;
}

// The editor works directly on this list's query and so on its current row, with no copy of the
// data. It lives on the stack and runs modally, which keeps the borrowed query valid throughout.
// Exactly one of the two open flags is true.
void TSelectAttachmentForm::openEditor(bool addMode)
{
    TEditAttachmentForm editor(this, m_member);
    editor.EditQuery = Query;
    editor.Rights = Rights;
    editor.OwnerRecordId = OwnerRecordId;
    editor.CaptionText = TitleText();
    editor.OpenInAddMode = addMode;
    editor.OpenInEditMode = !addMode;
    editor.raise();
    DialogRunner::exec(&editor);
    // A row the editor left open (closed with the window's box) is not kept half-made.
    if (Query->isEditing())
        Query->CancelRecord();
}

// Without an open query the click is abandoned by an exception, whereas the edit button answers
// with a message.
void TSelectAttachmentForm::button_addClick(QObject *)
{
    if (!Query->active())
        throw AbortError();
    setInsertRules();
    openEditor(true);
}

void TSelectAttachmentForm::button_editClick(QObject *)
{
    if (!Query->active() || Query->isEmpty()) {
        ShowPromptMsg(w8(m_member.noRowMessage));
        return;
    }
    setInsertRules();
    openEditor(false);
}

// Pictures and documents part here. A picture to be viewed goes to the picture window, which gets
// a SELECT and its id instead of the bytes; what remains for pictures below is the export.
// Documents are read first and then opened or exported.
void TSelectAttachmentForm::ViewAttachment()
{
    if (!Query->active() || Query->isEmpty())
        return;
    const KindWords &kw = words(m_member.pictures);
    const QString title = text(Query, m_member.titleField());
    if (title.isEmpty()) {
        ShowPromptMsg(w8(kw.nothingStored));
        return;
    }
    const QString id = text(Query, m_member.idField());
    bool view = false;
    if (m_member.pictures) {
        // Viewing is the first choice for pictures, so 1 means view; for documents the export
        // comes first and 2 means view. 0 means nothing was chosen in both cases.
        const int c = SelectOneOfTwo(w8(kw.view), w8(kw.exportIt), kChoiceCaption);
        if (c == 0)
            return;
        view = c == 1;
        if (view) {
            ShowPictureWindow(w8(m_member.viewerCaption), title,
                              QStringLiteral("SELECT * FROM ") + w8(m_member.detailTable) + QStringLiteral(" WHERE ") +
                                  m_member.idField() + QStringLiteral(" = ?"),
                              {id});
            return;
        }
    } else {
        const int c = SelectOneOfTwo(w8(kw.exportIt), w8(kw.view), kChoiceCaption);
        if (c == 0)
            return;
        view = c == 2;
    }
    const QByteArray content = ReadAttachmentContent(m_member, id);
    // Fewer than two bytes count as no content, so a missing detail row and a one-byte value give
    // the same message.
    if (content.size() < 2) {
        ShowPromptMsg(w8(kw.nothingStored));
        return;
    }
    if (view)
        OpenAttachmentCopy(content, title, m_member.pictures);
    else
        exportContent(this, content, title, m_member.pictures);
}

// ---------------------------------------------------------------- the editor

TEditAttachmentForm::TEditAttachmentForm(QWidget *owner, const TAttachmentMember &member)
    : TKQBasePopEditShowForm(owner), m_member(member)
{
    setObjectName(w8(member.editForm));
    setWindowTitle(w8(member.editCaption));
    KQLeaveOutButtons(this, DS, {button_delete, Button_Print, button_Ok});

    Label1 = MakeTitleLabel(Panel1, QStringLiteral("Label1"), 793);

    auto *editors = new QWidget(Panel1);
    editors->setObjectName(QStringLiteral("PanelEditors"));
    auto *lay = new QVBoxLayout(Panel1);
    lay->addWidget(Label1);
    lay->addWidget(editors);
    lay->addStretch(1);
    // A local copy, so the title's button can be added to this window's description without
    // touching the shared member.
    TWindowDescription d = member.editorDescription();
    // The title's button loads a file while the row is edited, else views or exports the stored one.
    for (TEditorData &e : d.Editors)
        if (e.FieldName == member.titleField()) {
            // AnyState is needed because the button also serves a row that is not being edited;
            // TitleButtonClick picks the action from the state at the moment of the click.
            e.Button = Pick{.Choose = [this] { TitleButtonClick(); return false; }, .OnEnter = false, .AnyState = true};
            e.Into = Into(EditTitle);
        }
    // EditTitle is filled through Into while the editors are built, so the lines that use it must
    // stay below this call.
    describe(d, editors);
    editorGrid()->setContentsMargins(0, 0, 0, 0);
    // Typing never changes the title: it is the name of the file loaded.
    setControlTag(EditTitle, 100);
    EditTitle->setReadOnly(true);
    resize(820, 260);
}

// Add and edit mode call the same handlers as the buttons, so opening in a mode and clicking for
// it prepare the row alike. The focus moves only if the query really went into editing.
void TEditAttachmentForm::FormShow()
{
    TKQBasePopEditShowForm::FormShow();
    move(x(), 50);
    Label1->setText(CaptionText);
    if (OpenInAddMode)
        Button_addClick(this);
    else if (OpenInEditMode)
        button_editClick(this);
    if (EditQuery && EditQuery->isEditing())
        EditTitle->setFocus();
}

void TEditAttachmentForm::Button_addClick(QObject *sender)
{
    // A file loaded for an earlier row must not be saved with the new one, so it is forgotten
    // before the base class starts the row.
    m_content.clear();
    m_loaded = false;
    TKQBasePopEditShowForm::Button_addClick(sender);
    // The owner can be set only once the base class has opened the new row. Without it the row
    // would not appear in this owner's list.
    if (EditQuery && EditQuery->isEditing())
        EditQuery->fieldByName(w8(m_member.ownerField))->setAsString(OwnerRecordId);
}

void TEditAttachmentForm::button_editClick(QObject *sender)
{
    // Editing starts with no file loaded. If only the note is changed, m_loaded stays false, no
    // hook is set, and the stored bytes are left alone.
    m_content.clear();
    m_loaded = false;
    TKQBasePopEditShowForm::button_editClick(sender);
    if (EditQuery && EditQuery->isEditing())
        EditTitle->setFocus();
}

void TEditAttachmentForm::button_cancelClick(QObject *sender)
{
    // A file loaded for the row is dropped with it.
    m_content.clear();
    m_loaded = false;
    TKQBasePopEditShowForm::button_cancelClick(sender);
}

void TEditAttachmentForm::TitleButtonClick()
{
    if (EditQuery && EditQuery->isEditing())
        LoadFile();
    else
        ViewOrExport();
}

// Title, bytes and flag change only in the last three lines. Every earlier return, from a
// cancelled dialog to an unreadable picture, leaves the row and any file loaded before as they
// were.
void TEditAttachmentForm::LoadFile()
{
    const KindWords &kw = words(m_member.pictures);
    const QString stored = text(EditQuery, m_member.titleField());
    if (!stored.isEmpty() && !AskQuestion(w8(kw.replaceFirst) + QLatin1Char('"') + stored + QLatin1Char('"') + w8(kw.replaceLast)))
        return;
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (m_member.pictures)
        dialog.setNameFilter(kPictureFilter);
    if (DialogRunner::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    const QString name = AttachmentFileName(QFileInfo(path).fileName());
    if (name.isEmpty()) {
        ShowPromptMsg(w8(kw.emptyFileName));
        return;
    }
    const QString wrongPicture = QStringLiteral("图片格式必须是: BMP 、JPG 或 JPEG 格式");
    if (m_member.pictures && !acceptedPictureType(name)) {
        ShowPromptMsg(wrongPicture);
        return;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowPromptMsg(w8(kw.failed));
        return;
    }
    const QByteArray content = in.readAll();
    // readAll() reports no failure itself and returns what it got, so the error state is the only
    // sign of a file read in part.
    if (in.error() != QFileDevice::NoError) {
        ShowPromptMsg(w8(kw.failed));
        return;
    }
    // A picture is taken only when its bytes are a picture of the kind its name says,
    // the kind the viewer reads it as.
    if (m_member.pictures) {
        try {
            // The decoded picture is not used; the call is there for the exception it throws. The
            // bytes are stored as they were read.
            DecodePictureAs(content, name);
        } catch (const PictureError &) {
            ShowPromptMsg(wrongPicture);
            return;
        }
    }
    // Set before the bytes, so that if it throws, the former content and its flag still belong
    // together.
    EditQuery->fieldByName(m_member.titleField())->setAsString(name);
    m_content = content;
    m_loaded = true;
}

void TEditAttachmentForm::button_saveClick(QObject *sender)
{
    if (!EditQuery || !EditQuery->active())
        throw AbortError();
    // Takes the focus from the field being typed in, so that a control which hands over its text
    // on losing the focus has done so before the row is checked.
    Panel2->setFocus();
    if (!EditQuery->isEditing())
        return;
    if (text(EditQuery, m_member.titleField()).isEmpty()) {
        ShowPromptMsg(w8(words(m_member.pictures).saveWithoutFile));
        EditTitle->setFocus();
        return;
    }
    // The loaded file is written with the list row, in the row's transaction: both
    // rows are stored, or neither.
    struct Hooks {
        TKQQuery *query;
        // Runs on every way out, exceptions included. The query belongs to the list and outlives
        // this editor, so a hook left on it would store this file again under the next row saved.
        ~Hooks() { query->setApplyHooks({}); }
    } restore{EditQuery};
    // Without a newly loaded file no hook is set, and saving touches the list row alone.
    if (m_loaded) {
        const TAttachmentMember member = m_member;
        const QByteArray content = m_content;
        TKQQuery *query = EditQuery;
        EditQuery->setApplyHooks({.After = [member, content, query](UpdateKind kind) {
            if (kind == UpdateKind::Delete)
                return;
            // Read when the hook runs, not at the click, because a new row may get its id only in
            // the course of saving.
            const QString id = query->fieldByName(member.idField())->asString();
            const QString detail = QString::fromUtf8(member.detailTable);
            // Delete and insert together serve both cases: for a new row the delete finds nothing,
            // for a replaced file it removes the old bytes, and either way one detail row with
            // this id is left.
            runSql(kDb, QStringLiteral("DELETE FROM ") + detail + QStringLiteral(" WHERE ") + member.idField() + QStringLiteral(" = ?"),
                   {id});
            runSql(kDb, QStringLiteral("INSERT INTO ") + detail + QStringLiteral(" (") + member.idField() + QLatin1Char(',') +
                            member.blobField() + QStringLiteral(") VALUES (?, ?)"),
                   {id, content});
        }});
    }
    TKQBasePopEditShowForm::button_saveClick(sender);
    // If the row is still being edited, the save did not go through; the loaded file is kept so
    // that the user can correct the row and save again.
    if (!EditQuery->isEditing()) {
        m_content.clear();
        m_loaded = false;
    }
}

// Works on the stored row, outside editing. Unlike the list, it offers the export first for both
// kinds, so 1 is always export here, and a picture to be viewed is opened as a private copy by the
// desktop's program instead of in the picture window.
void TEditAttachmentForm::ViewOrExport()
{
    if (!EditQuery || !EditQuery->active() || EditQuery->isEmpty())
        return;
    const KindWords &kw = words(m_member.pictures);
    const QString title = text(EditQuery, m_member.titleField());
    if (title.isEmpty()) {
        ShowPromptMsg(w8(kw.nothingStored));
        return;
    }
    const int c = SelectOneOfTwo(w8(kw.exportIt), w8(kw.view), kChoiceCaption);
    if (c == 0)
        return;
    const QByteArray content = ReadAttachmentContent(m_member, text(EditQuery, m_member.idField()));
    if (content.size() < 2) {
        ShowPromptMsg(w8(kw.nothingStored));
        return;
    }
    if (c == 1)
        exportContent(this, content, title, m_member.pictures);
    else
        OpenAttachmentCopy(content, title, m_member.pictures);
}

} // namespace velmora

using namespace velmora;
// Each kind registered here is the constant its member also uses as listForm or editForm, so the
// registered name and the window's object name agree. A further member needs both of its kinds
// added to this list.
VELMORA_REGISTER_KIND(velmora::kinds::SelectRegionPicture, TSelectRegionPictureForm);
VELMORA_REGISTER_KIND(velmora::kinds::EditRegionPicture, TEditRegionPictureForm);
VELMORA_REGISTER_KIND(velmora::kinds::SelectRoomPicture, TSelectRoomPictureForm);
VELMORA_REGISTER_KIND(velmora::kinds::EditRoomPicture, TEditRoomPictureForm);
VELMORA_REGISTER_KIND(velmora::kinds::SelectRoomModelPicture, TSelectRoomModelPictureForm);
VELMORA_REGISTER_KIND(velmora::kinds::EditRoomModelPicture, TEditRoomModelPictureForm);
VELMORA_REGISTER_KIND(velmora::kinds::SelectRegionFile, TSelectRegionFileForm);
VELMORA_REGISTER_KIND(velmora::kinds::EditRegionFile, TEditRegionFileForm);
VELMORA_REGISTER_KIND(velmora::kinds::SelectRoomFile, TSelectRoomFileForm);
VELMORA_REGISTER_KIND(velmora::kinds::EditRoomFile, TEditRoomFileForm);
