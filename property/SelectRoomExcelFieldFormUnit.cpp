/*
 * Lets the user pair sheet columns with room columns and stores the result. FormShow builds the
 * offered room columns as m_fields and m_captions, where one index names the same column in both,
 * then fills ListBoxExcel and ListBoxRoom, where one row is one pair. Adding and removing change
 * both lists together, because OkClick reads them by row number and turns a caption back into its
 * field name through that shared index. The opener sets both queries and SheetColumns before the
 * dialog is shown, since FormShow reads them.
 */
#include "SelectRoomExcelFieldFormUnit.h"

#include "Database.h"
#include "ImportRoomUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QListWidget>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora {

TSelectRoomExcelFieldForm::TSelectRoomExcelFieldForm(QWidget *owner)
    : TOkCloseDialog(owner, QStringLiteral("确定"), QStringLiteral("关闭"), false)
{
    setObjectName(QStringLiteral("SelectRoomExcelFieldForm"));
    setWindowTitle(QStringLiteral("EXCEL导入字段设置窗口"));
    ComboBoxExcel = new TKQComboBox(this);
    ComboBoxExcel->setObjectName(QStringLiteral("ComboBoxExcel"));
    ComboBoxRoom = new TKQComboBox(this);
    ComboBoxRoom->setObjectName(QStringLiteral("ComboBoxRoom"));
    ListBoxExcel = new TKQListBox(this);
    ListBoxExcel->setObjectName(QStringLiteral("ListBoxExcel"));
    ListBoxRoom = new TKQListBox(this);
    ListBoxRoom->setObjectName(QStringLiteral("ListBoxRoom"));
    Button_Add = new QPushButton(QStringLiteral("增加导入字段"), this);
    Button_Add->setObjectName(QStringLiteral("Button_Add"));
    Button_Delete = new QPushButton(QStringLiteral("删除导入字段"), this);
    Button_Delete->setObjectName(QStringLiteral("Button_Delete"));
    for (QPushButton *b : {Button_Add, Button_Delete})
        b->setAutoDefault(false);
    setClickHandler(Button_Add, [this](QObject *) { addPair(); });
    setClickHandler(Button_Delete, [this](QObject *) { removePair(); });
    // An entry of either list selects its partner in the other.
    connect(ListBoxExcel, &QListWidget::currentRowChanged, this, [this](int row) { ListBoxRoom->setCurrentRow(row); });
    // The two handlers call each other, but setting a row that is already current emits no signal,
    // so selecting row 2 on one side sets row 2 on the other and stops there.
    connect(ListBoxRoom, &QListWidget::currentRowChanged, this, [this](int row) { ListBoxExcel->setCurrentRow(row); });

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("EXCEL导入字段"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("房产资料导入字段"), this), 0, 1);
    grid->addWidget(ComboBoxExcel, 1, 0);
    grid->addWidget(ComboBoxRoom, 1, 1);
    grid->addWidget(ListBoxExcel, 2, 0);
    grid->addWidget(ListBoxRoom, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_Add);
    buttons->addWidget(Button_Delete);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 0, 1, 2);
    auto *note = new QLabel(QStringLiteral("注意: 房产的日期字段只能导入Excel 里的日期资料,数据字段只能导入Excel 里\n"
                                           "的数据资料,字符字段可以导入任意类型的资料,包括日期和数据资料。"),
                            this);
    note->setObjectName(QStringLiteral("LabelNote"));
    grid->addWidget(note, 4, 0, 1, 2);
    setBody(grid);
    // The lists take the window's height, not the spacing around them.
    static_cast<QBoxLayout *>(layout())->setStretch(1, 1);
    resize(560, 460);
}

void TSelectRoomExcelFieldForm::FormShow()
{
    for (KQFocusControl *c : std::initializer_list<KQFocusControl *>{ComboBoxExcel, ComboBoxRoom, ListBoxExcel, ListBoxRoom}) {
        c->setColor(G().EditColor);
        c->setColorOnFocus(G().FocusColor);
    }
    m_captions.clear();
    m_fields.clear();
    ComboBoxRoom->clear();
    if (RoomFieldQuery) {
        if (!RoomFieldQuery->active())
            RoomFieldQuery->OpenQuery();
        for (RoomFieldQuery->first(); !RoomFieldQuery->eof(); RoomFieldQuery->next()) {
            // Names are trimmed and put in upper case here and again when the stored pairs are
            // looked up, so a difference in case or outer spaces does not lose a pair.
            const QString name = RoomFieldQuery->fieldByName(QStringLiteral("FIELD_NAME"))->asString().trimmed().toUpper();
            // ROOM_TYPE_NAME is left out whatever IsImportableRoomColumn says of it. A skipped row
            // adds to neither list, which keeps the indexes of m_fields and m_captions in step.
            if (name == QLatin1String("ROOM_TYPE_NAME") || !IsImportableRoomColumn(name))
                continue;
            m_fields << name;
            m_captions << RoomFieldQuery->fieldByName(QStringLiteral("FIELD_DISPLAY_NAME"))->asString().trimmed();
        }
        RoomFieldQuery->first();
    }
    ComboBoxRoom->addItems(m_captions);
    ComboBoxRoom->setCurrentIndex(-1);
    ComboBoxExcel->clear();
    ComboBoxExcel->addItems(SheetColumns);
    ComboBoxExcel->setCurrentIndex(-1);
    ListBoxExcel->clear();
    ListBoxRoom->clear();
    if (PairQuery) {
        PairQuery->CloseQuery();
        PairQuery->setSql({QStringLiteral("SELECT  *  FROM  KQ_INTO_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER")});
        PairQuery->OpenQuery();
        for (PairQuery->first(); !PairQuery->eof(); PairQuery->next()) {
            const int i = m_fields.indexOf(PairQuery->fieldByName(QStringLiteral("TABLE_FIELD_NAME"))->asString().trimmed().toUpper());
            if (i < 0)
                continue; // no longer in the room field layout
            // The stored heading is listed even when the opened sheet has no such column;
            // SheetColumns is not consulted here.
            ListBoxExcel->addItem(PairQuery->fieldByName(QStringLiteral("EXCEL_FIELD_NAME"))->asString());
            ListBoxRoom->addItem(m_captions.at(i));
        }
    }
    // A sheet heading that reads as a room caption pairs with it, unless either is paired already.
    auto listed = [](const QListWidget *list, const QString &text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().trimmed().compare(text, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (const QString &heading : SheetColumns) {
        const QString h = heading.trimmed();
        const auto caption = std::find_if(m_captions.cbegin(), m_captions.cend(), [&](const QString &c) {
            return c.compare(h, Qt::CaseInsensitive) == 0;
        });
        // The lists grow during the loop, so repeats are caught too: with headings "Area" and "
        // area" and a caption "Area", the first is paired and the second is found in ListBoxExcel
        // and passed over.
        if (h.isEmpty() || caption == m_captions.cend() || listed(ListBoxExcel, h) || listed(ListBoxRoom, *caption))
            continue;
        // The heading goes in as the sheet spells it, spaces included, because this text is what
        // OkClick stores as EXCEL_FIELD_NAME.
        ListBoxExcel->addItem(heading);
        ListBoxRoom->addItem(*caption);
    }
}

void TSelectRoomExcelFieldForm::addPair()
{
    if (ComboBoxExcel->count() == 0 || ComboBoxRoom->count() == 0 || ComboBoxExcel->currentIndex() < 0
        || ComboBoxRoom->currentIndex() < 0)
        return;
    const QString column = ComboBoxExcel->currentText();
    const QString caption = ComboBoxRoom->currentText();
    // Both sides are checked before either list is touched, so a refusal leaves the rows aligned.
    // The comparison is by exact text, case included, unlike the looser one in FormShow.
    for (int i = 0; i < ListBoxExcel->count(); ++i)
        if (ListBoxExcel->item(i)->text() == column) {
            ShowPromptMsg(QStringLiteral("已有此项EXCEL导入字段"));
            ComboBoxExcel->setFocus();
            return;
        }
    for (int i = 0; i < ListBoxRoom->count(); ++i)
        if (ListBoxRoom->item(i)->text() == caption) {
            ShowPromptMsg(QStringLiteral("已有此项房产资料导入字段"));
            ComboBoxRoom->setFocus();
            return;
        }
    ListBoxExcel->addItem(column);
    ListBoxRoom->addItem(caption);
}

void TSelectRoomExcelFieldForm::removePair()
{
    // Either list's selection will do, since the constructor links their rows. The number is kept
    // in a local because taking the first item out can move the current row of both lists.
    const int i = ListBoxExcel->currentRow();
    if (i < 0)
        return;
    delete ListBoxExcel->takeItem(i);
    delete ListBoxRoom->takeItem(i);
}

void TSelectRoomExcelFieldForm::OkClick()
{
    if (ListBoxExcel->count() == 0) {
        ShowPromptMsg(QStringLiteral("没有设置要导入的字段"));
        return;
    }
    if (!PairQuery)
        return;
    const QString db = PairQuery->databaseName();
    // The pairing is replaced whole, in one transaction: a failure keeps the old one.
    bool deleted = true;
    // The catch block has two outcomes, told apart by `deleted`: a refused DELETE gets its own
    // message and leaves the dialog open, while another exception goes on to the caller once the
    // query is closed.
    try {
        inTransaction(db, [&] {
            if (!ExecSQL(db, QStringLiteral("DELETE FROM KQ_INTO_ROOM_FIELD_TABLE  "))) {
                deleted = false;
                throw AbortError();
            }
            // Reopened after the DELETE so that the records held since FormShow are dropped and
            // the new ones are appended to the emptied table.
            PairQuery->CloseQuery();
            PairQuery->OpenQuery();
            for (int i = 0; i < ListBoxExcel->count(); ++i) {
                const int at = m_captions.indexOf(ListBoxRoom->item(i)->text());
                PairQuery->AppendRecord();
                PairQuery->fieldByName(QStringLiteral("TABLE_FIELD_NAME"))->setAsString(m_fields.value(at));
                PairQuery->fieldByName(QStringLiteral("EXCEL_FIELD_NAME"))->setAsString(ListBoxExcel->item(i)->text());
                // The position in the list is saved as the order, counted from 0: three pairs get
                // 0, 1 and 2, and FormShow reads them back by FIELD_ORDER.
                PairQuery->fieldByName(QStringLiteral("FIELD_ORDER"))->setAsString(QString::number(i));
                PairQuery->SaveRecord();
            }
        });
    } catch (...) {
        // An exception between AppendRecord and SaveRecord leaves a half-filled record, which is
        // dropped before the query is closed.
        if (PairQuery->isEditing())
            PairQuery->CancelRecord();
        PairQuery->CloseQuery();
        if (!deleted) {
            ShowPromptMsg(QStringLiteral("旧的要导入的字段设置删除过程发生错误"));
            return;
        }
        throw;
    }
    if (PairQuery->isEditing())
        PairQuery->CancelRecord();
    CloseWithResult(QDialog::Accepted);
}

VELMORA_REGISTER_KIND(velmora::kinds::SelectRoomExcelField, TSelectRoomExcelFieldForm);

} // namespace velmora
