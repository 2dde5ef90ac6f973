/*
 * Two modal dialogs deal with the titles of report templates: one asks for a title before a
 * template is stored, the other lists the stored templates of one key and kind to be opened,
 * renamed or deleted. The list dialog works from m_rows, which matches the list widget row for
 * row, and from m_editing, which switches between browsing and typing a title. The caller sets the
 * key, kind, table and database before showing it, since showing reads the store. After OK the
 * caller fetches the picked row with chosen().
 */
#include "SavePrintTableUnit.h"

#include "DbError.h"
#include "ByteWidth.h"
#include "DialogButtons.h"
#include "KQFun.h"
#include "TableStatements.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TSavePrintTableForm::TSavePrintTableForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SavePrintTableForm"));
    setWindowTitle(QStringLiteral("报表模板标题录入编辑选择窗口"));
    setFixedSize(373, 176);
    KQEdit1 = new QLineEdit(this);
    KQEdit1->setObjectName(QStringLiteral("KQEdit1"));
    KQEdit1->setMaxLength(50);
    Button_ok = NamedButton(this, "Button_ok", QStringLiteral("确定[F3]"), AutoDefault::Off);
    Button_Close = NamedButton(this, "Button_Close", QStringLiteral("关闭[F12]"), AutoDefault::Off);
    connect(Button_ok, &QPushButton::clicked, this, &TSavePrintTableForm::okClicked);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("报表模板标题"), this));
    v->addWidget(KQEdit1);
    auto *h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(Button_ok);
    h->addWidget(Button_Close);
    v->addLayout(h);
}

void TSavePrintTableForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    KQEdit1->setFocus();
}

void TSavePrintTableForm::keyPressEvent(QKeyEvent *event)
{
    // Both keys go through click(), so they take the same path as the mouse: F3 still meets the
    // empty check in okClicked(). Other keys, Escape included, keep the handling of QDialog.
    if (event->key() == Qt::Key_F3)
        Button_ok->click();
    else if (event->key() == Qt::Key_F12)
        Button_Close->click();
    else
        QDialog::keyPressEvent(event);
}

void TSavePrintTableForm::okClicked()
{
    // Only the test trims. A title of three blanks is refused, while one with blanks around a word
    // is accepted and stays in the field as typed.
    if (KQEdit1->text().trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须输入报表模板标题"));
        KQEdit1->setFocus();
        return;
    }
    accept();
}

TSavePrintTableEditForm::TSavePrintTableEditForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SavePrintTableEditForm"));
    setWindowTitle(QStringLiteral("报表模板资料录入编辑窗口"));
    setFixedSize(404, 293);
    PrintNameEdit = new QLineEdit(this);
    PrintNameEdit->setObjectName(QStringLiteral("PrintNameEdit"));
    // The limit handed over is the schema's width of PRINT_NAME in bytes, not a number of
    // characters as in the title dialog.
    limitBytes(PrintNameEdit, schema::columnByteWidth(QStringLiteral("SYS_PRINT_NAME_TABLE"), QStringLiteral("PRINT_NAME")));
    Grid = new QListWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Button_Edit = NamedButton(this, "Button_Edit", QStringLiteral("编辑[F6]"), AutoDefault::Off);
    Button_Delete = NamedButton(this, "Button_Delete", QStringLiteral("删除[F7]"), AutoDefault::Off);
    Button_Save = NamedButton(this, "Button_Save", QStringLiteral("保存[F8]"), AutoDefault::Off);
    Button_Cancel = NamedButton(this, "Button_Cancel", QStringLiteral("取消[F9]"), AutoDefault::Off);
    Button_Ok = NamedButton(this, "Button_Ok", QStringLiteral("确定[F3]"), AutoDefault::Off);
    Button_Close = NamedButton(this, "Button_Close", QStringLiteral("关闭[F12]"), AutoDefault::Off);
    connect(Button_Edit, &QPushButton::clicked, this, &TSavePrintTableEditForm::editClicked);
    connect(Button_Delete, &QPushButton::clicked, this, &TSavePrintTableEditForm::deleteClicked);
    connect(Button_Save, &QPushButton::clicked, this, &TSavePrintTableEditForm::saveClicked);
    connect(Button_Cancel, &QPushButton::clicked, this, &TSavePrintTableEditForm::cancelClicked);
    connect(Button_Ok, &QPushButton::clicked, this, &TSavePrintTableEditForm::okClicked);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
    // okClicked() does not look at m_editing, and a double click does not pass the disabled OK
    // button, so the mode is tested here.
    connect(Grid, &QListWidget::itemDoubleClicked, this, [this] {
        if (!m_editing)
            okClicked();
    });
    connect(Grid, &QListWidget::currentRowChanged, this, [this] { showChosen(); });
    auto *v = new QVBoxLayout(this);
    auto *title = new QHBoxLayout;
    title->addWidget(new QLabel(QStringLiteral("报表模板标题"), this));
    title->addWidget(PrintNameEdit);
    v->addLayout(title);
    v->addWidget(new QLabel(QStringLiteral("报表名称"), this));
    v->addWidget(Grid);
    auto *h = new QHBoxLayout;
    for (QPushButton *b : {Button_Edit, Button_Delete, Button_Save, Button_Cancel, Button_Ok, Button_Close})
        h->addWidget(b);
    v->addLayout(h);
    followState();
}

void TSavePrintTableEditForm::reload()
{
    m_rows.clear();
    // The store is asked by key alone, so rows of another kind are dropped here. With kinds M, MD,
    // M and PrintType M, m_rows keeps two rows and the list shows them as 0 and 1.
    for (const PrintTemplates::CatalogueRow &r : PrintTemplates::list(DataBaseName, PrintIndex))
        if (r.PrintType == PrintType)
            m_rows.append(r);
    // m_rows is complete before the widget is touched, because a change of the current row calls
    // showChosen(), which looks the row up in m_rows.
    Grid->clear();
    for (const PrintTemplates::CatalogueRow &r : std::as_const(m_rows))
        Grid->addItem(r.PrintName);
    if (!m_rows.isEmpty())
        Grid->setCurrentRow(0);
    // Called directly as well: an empty list selects no row, and the title of the former choice
    // must still be blanked.
    showChosen();
    followState();
}

void TSavePrintTableEditForm::showChosen()
{
    // While editing, the field holds the title being typed, which a refresh would overwrite.
    if (!m_editing)
        PrintNameEdit->setText(chosen().PrintName);
}

// Browsing: edit and delete (with a template), OK and close; editing: save and cancel.
void TSavePrintTableEditForm::followState()
{
    // An empty list has current row -1, which turns edit and delete off. OK stays on, and
    // okClicked() answers it with a prompt.
    const bool any = Grid->currentRow() >= 0;
    Button_Edit->setEnabled(!m_editing && any);
    Button_Delete->setEnabled(!m_editing && any);
    Button_Ok->setEnabled(!m_editing);
    Button_Close->setEnabled(!m_editing);
    Button_Save->setEnabled(m_editing);
    Button_Cancel->setEnabled(m_editing);
    PrintNameEdit->setReadOnly(!m_editing);
    // With the list locked, chosen() in saveClicked() still gives the row whose title is being
    // edited.
    Grid->setEnabled(!m_editing);
}

void TSavePrintTableEditForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    reload();
}

void TSavePrintTableEditForm::keyPressEvent(QKeyEvent *event)
{
    QPushButton *target = nullptr;
    switch (event->key()) {
    case Qt::Key_F6: target = Button_Edit; break;
    case Qt::Key_F7: target = Button_Delete; break;
    case Qt::Key_F8: target = Button_Save; break;
    case Qt::Key_F9: target = Button_Cancel; break;
    case Qt::Key_F3: target = Button_Ok; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is swallowed while editing, so a title is stored only through F8 or the save
        // button.
        if (m_editing)
            return;
        target = Button_Ok;
        break;
    case Qt::Key_F12: target = Button_Close; break;
    default: break;
    }
    if (target) {
        if (target->isEnabled() && target->isVisible())
            target->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// accept(), reject(), Escape and the window's close button all end in done(), so this one test
// keeps the dialog open while a title is being edited.
void TSavePrintTableEditForm::done(int result)
{
    if (m_editing) {
        ShowPromptMsg(QStringLiteral("必须保存或取消新增、修改的数据"));
        return;
    }
    QDialog::done(result);
}

PrintTemplates::CatalogueRow TSavePrintTableEditForm::chosen() const
{
    // Without a valid selection the answer is an empty row, so callers that need a real one test
    // the current row first.
    const int i = Grid->currentRow();
    return i >= 0 && i < m_rows.size() ? m_rows.at(i) : PrintTemplates::CatalogueRow{};
}

void TSavePrintTableEditForm::okClicked()
{
    if (Grid->currentRow() < 0) {
        ShowPromptMsg(QStringLiteral("必须选择一个记录"));
        return;
    }
    accept();
}

void TSavePrintTableEditForm::editClicked()
{
    if (Grid->currentRow() < 0)
        return;
    m_editing = true;
    followState();
    PrintNameEdit->setFocus();
    PrintNameEdit->selectAll();
}

void TSavePrintTableEditForm::saveClicked()
{
    if (!m_editing)
        return;
    // Trailing blanks are not kept (the server ignored them); leading ones are.
    QString title = PrintNameEdit->text();
    while (title.endsWith(QLatin1Char(' ')))
        title.chop(1);
    // The loop above removes plain blanks only; a title made of tabs would pass it and is caught
    // by this test.
    if (title.trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须输入报表模板标题"));
        PrintNameEdit->setFocus();
        return;
    }
    const PrintTemplates::CatalogueRow row = chosen();
    PrintTemplates::RenameResult result;
    try {
        result = PrintTemplates::renameTemplate(DataBaseName, row.PrintIndex, row.PrintId, row.PrintName, title);
    } catch (const DbError &e) {
        // The dialog stays in editing mode with the typed title in place, so the user can try
        // again or cancel.
        ShowErrorMsg(e.message());
        return;
    }
    switch (result) {
    case PrintTemplates::RenameResult::Duplicate:
        ShowPromptMsg(QStringLiteral("报表模板标题“%1”已经存在,请输入其它标题").arg(title));
        PrintNameEdit->setFocus();
        return;
    // Unlike Duplicate, this result goes on below: editing ends and the reload shows the data as
    // it is now instead of the typed title.
    case PrintTemplates::RenameResult::Changed:
        ShowPromptMsg(QStringLiteral("数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据"));
        break;
    case PrintTemplates::RenameResult::Renamed: break;
    }
    // Cleared before reload(), since showChosen() leaves the field alone while editing.
    m_editing = false;
    const QString id = row.PrintId;
    reload();
    // reload() selects row 0, so the template is found again by its id; the title may differ now.
    // If it is gone from the list, row 0 stays selected.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).PrintId == id)
            Grid->setCurrentRow(i);
    followState();
}

void TSavePrintTableEditForm::cancelClicked()
{
    // The mode has to change first, or showChosen() would keep the abandoned text.
    m_editing = false;
    showChosen();
    followState();
}

void TSavePrintTableEditForm::deleteClicked()
{
    if (Grid->currentRow() < 0 || !AskQuestion(QStringLiteral("请确认是否删除")))
        return;
    const PrintTemplates::CatalogueRow row = chosen();
    try {
        PrintTemplates::removeTemplate(DataBaseName, TemplateTable, row.PrintIndex, row.PrintId);
    } catch (const DbError &) {
        ShowPromptMsg(QStringLiteral("报表模板删除过程发生错误"));
    }
    // Read again after a failure too, so the list shows what the store really holds.
    reload();
}

} // namespace velmora
