#include "SavePrintTableUnit.h"

#include "DbError.h"
#include "KQFun.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {
QPushButton *named(QWidget *owner, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

TSavePrintTableForm::TSavePrintTableForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SavePrintTableForm"));
    setWindowTitle(QStringLiteral("报表模板标题录入编辑选择窗口"));
    setFixedSize(373, 176);
    KQEdit1 = new QLineEdit(this);
    KQEdit1->setObjectName(QStringLiteral("KQEdit1"));
    KQEdit1->setMaxLength(50);
    Button_ok = named(this, "Button_ok", QStringLiteral("确定[F3]"));
    Button_Close = named(this, "Button_Close", QStringLiteral("关闭[F12]"));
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
    if (event->key() == Qt::Key_F3)
        Button_ok->click();
    else if (event->key() == Qt::Key_F12)
        Button_Close->click();
    else
        QDialog::keyPressEvent(event);
}

void TSavePrintTableForm::okClicked()
{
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
    Grid = new QListWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Button_Delete = named(this, "Button_Delete", QStringLiteral("删除[F7]"));
    Button_Ok = named(this, "Button_Ok", QStringLiteral("确定[F3]"));
    Button_Close = named(this, "Button_Close", QStringLiteral("关闭[F12]"));
    connect(Button_Delete, &QPushButton::clicked, this, &TSavePrintTableEditForm::deleteClicked);
    connect(Button_Ok, &QPushButton::clicked, this, &TSavePrintTableEditForm::okClicked);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &QListWidget::itemDoubleClicked, this, &TSavePrintTableEditForm::okClicked);
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("报表名称"), this));
    v->addWidget(Grid);
    auto *h = new QHBoxLayout;
    h->addWidget(Button_Delete);
    h->addStretch();
    h->addWidget(Button_Ok);
    h->addWidget(Button_Close);
    v->addLayout(h);
}

void TSavePrintTableEditForm::reload()
{
    m_rows.clear();
    for (const PrintTemplates::CatalogueRow &r : PrintTemplates::list(DataBaseName, PrintIndex))
        if (r.PrintType == PrintType)
            m_rows.append(r);
    Grid->clear();
    for (const PrintTemplates::CatalogueRow &r : std::as_const(m_rows))
        Grid->addItem(r.PrintName);
    if (!m_rows.isEmpty())
        Grid->setCurrentRow(0);
}

void TSavePrintTableEditForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    reload();
}

void TSavePrintTableEditForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F7: Button_Delete->click(); return;
    case Qt::Key_F3:
    case Qt::Key_Return:
    case Qt::Key_Enter: Button_Ok->click(); return;
    case Qt::Key_F12: Button_Close->click(); return;
    default: QDialog::keyPressEvent(event);
    }
}

PrintTemplates::CatalogueRow TSavePrintTableEditForm::chosen() const
{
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
    reload();
}

} // namespace velmora
