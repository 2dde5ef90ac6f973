/*
 * Asks the user to pick one entry from a short list of radio buttons and returns its number
 * counted from 1, or 0 when the dialog was closed without an answer. The Select functions choose
 * between two dialogs: TSelectItemForm, which can only be answered, and TSelectItemQueryForm,
 * which adds a Close button. All of them go through run, which fills the items before setting the
 * default, since setItems discards the earlier buttons and their checked state. Inside the forms
 * indexes start at 0; the shift to 1 happens in Button_okClick.
 */
#include "SelectItemUnit.h"

#include "KQFun.h"
#include "Prompt.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

TSelectItemForm::TSelectItemForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectItemForm"));
    setWindowTitle(QStringLiteral("打印选择窗口"));
    // CustomizeWindowHint with only the title hint leaves out the system close button, so the
    // dialog ends through its own buttons or keys.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    RadioGroup = new QGroupBox(this);
    RadioGroup->setObjectName(QStringLiteral("RadioGroup"));
    // The layout belongs to the group box; setItems later reaches it through RadioGroup->layout().
    new QVBoxLayout(RadioGroup);
    m_group = new QButtonGroup(this);
    Button_ok = new QPushButton(QStringLiteral("确定"), this);
    Button_ok->setObjectName(QStringLiteral("Button_ok"));
    Button_ok->setDefault(true);
    auto *main = new QVBoxLayout(this);
    main->addWidget(RadioGroup);
    auto *bar = new QHBoxLayout;
    // The derived form finds this bar by its object name to add a button, so both strings must
    // stay equal.
    bar->setObjectName(QStringLiteral("ButtonBar"));
    bar->addStretch();
    bar->addWidget(Button_ok);
    main->addLayout(bar);
    connect(Button_ok, &QPushButton::clicked, this, &TSelectItemForm::Button_okClick);
}

void TSelectItemForm::setItems(const QStringList &items)
{
    // May run more than once on a form. Deleting a button also takes it out of the button group
    // and the layout, so the ids can start again at 0.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), RadioGroup);
        b->setObjectName(QStringLiteral("Item%1").arg(i + 1));
        // The position serves as the group id, so checkedId() is directly the item index, or -1
        // when nothing is checked.
        m_group->addButton(b, i);
        RadioGroup->layout()->addWidget(b);
        m_buttons.append(b);
    }
    // The group's height follows the number of items.
    const int n = int(items.size());
    // Gives 89 for up to two items, 113 for three, 129 for four, then 16 more for each further
    // item: six items give 129 + 2 * 16 = 161.
    RadioGroup->setMinimumHeight(n <= 2 ? 89 : n == 3 ? 113 : n == 4 ? 129 : 129 + (n - 4) * 16);
}

int TSelectItemForm::itemIndex() const { return m_group->checkedId(); }

void TSelectItemForm::setItemIndex(int index)
{
    // An index out of range is ignored and the present choice stays.
    if (index >= 0 && index < m_buttons.size())
        m_buttons.at(index)->setChecked(true);
}

QRadioButton *TSelectItemForm::item(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void TSelectItemForm::showEvent(QShowEvent *e)
{
    // Checks the first item when no default was set, so the variants without a default also open
    // with one marked.
    if (itemIndex() < 0)
        setItemIndex(0);
    QDialog::showEvent(e);
}

void TSelectItemForm::Button_okClick()
{
    if (itemIndex() < 0) {
        ShowPromptMsg(QStringLiteral("必须选择一个选项"));
        return;
    }
    // Stored from 1 upwards, which leaves 0 free to mean no choice.
    m_chosen = itemIndex() + 1;
    accept();
}

void TSelectItemForm::reject() { Button_okClick(); } // without a close button Esc answers OK

TSelectItemQueryForm::TSelectItemQueryForm(QWidget *parent) : TSelectItemForm(parent)
{
    setObjectName(QStringLiteral("SelectItemQueryForm"));
    Button_Close = new QPushButton(QStringLiteral("关闭"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    if (auto *bar = findChild<QHBoxLayout *>(QStringLiteral("ButtonBar")))
        bar->addWidget(Button_Close);
    connect(Button_Close, &QPushButton::clicked, this, &TSelectItemQueryForm::Button_CloseClick);
}

void TSelectItemQueryForm::Button_CloseClick()
{
    m_chosen = 0;
    // Calls QDialog's version by name: this class's own reject() would come straight back here
    // without end, and the parent's would answer OK.
    QDialog::reject();
}

void TSelectItemQueryForm::reject() { Button_CloseClick(); }

namespace {

int run(TSelectItemForm &form, const QStringList &items, int defaultItem, const QString &caption)
{
    form.setItems(items);
    // defaultItem counts from 1; 0 means no default, and a number beyond the list is dropped by
    // setItemIndex.
    if (defaultItem >= 1)
        form.setItemIndex(defaultItem - 1);
    form.setWindowTitle(caption);
    ForceFocus(&form);
    if (DialogRunner::exec(&form) != QDialog::Accepted)
        return 0;
    return form.chosen();
}

int plain(const QStringList &items, int defaultItem, const QString &caption)
{
    TSelectItemForm form;
    return run(form, items, defaultItem, caption);
}

} // namespace

int SelectOneOf(const QStringList &items, const QString &caption)
{
    // This form has a Close button, so callers must be ready for 0.
    TSelectItemQueryForm form;
    return run(form, items, 0, caption);
}

int SelectOneOfTwo(const QString &item1, const QString &item2, const QString &caption)
{
    return SelectOneOf({item1, item2}, caption);
}

int SelectOneOfTwoDefault(int defaultItem, const QString &item1, const QString &item2, const QString &caption)
{
    return plain({item1, item2}, defaultItem, caption);
}

int SelectOneOfThree(int defaultItem, const QString &item1, const QString &item2, const QString &item3,
                     const QString &caption)
{
    return plain({item1, item2, item3}, defaultItem, caption);
}

int SelectOneOfFour(const QString &item1, const QString &item2, const QString &item3, const QString &item4,
                    const QString &caption)
{
    return plain({item1, item2, item3, item4}, 1, caption);
}

int SelectOneOfThreeNoDefault(const QString &item1, const QString &item2, const QString &item3,
                              const QString &caption)
{
    return SelectOneOf({item1, item2, item3}, caption);
}

int SelectOneOfFourNoDefault(const QString &item1, const QString &item2, const QString &item3,
                             const QString &item4, const QString &caption)
{
    return SelectOneOf({item1, item2, item3, item4}, caption);
}

int SelectOneOfSixNoDefault(const QString &item1, const QString &item2, const QString &item3,
                            const QString &item4, const QString &item5, const QString &item6,
                            const QString &caption)
{
    return SelectOneOf({item1, item2, item3, item4, item5, item6}, caption);
}

void SelectSortField(const QStringList &captions, const QStringList &fields, const QString &alias, QString &orderBy,
                     const QString &caption)
{
    // At most the first 12 captions are offered; captions and fields must run in the same order,
    // because the chosen number indexes fields.
    QStringList items;
    for (const QString &c : captions.mid(0, 12))
        items << QStringLiteral("按") + c + QStringLiteral("排序");
    TSelectItemForm form;
    form.setItems(items);
    if (captions.size() > 8) {
        form.resize(form.width(), 252);
        form.RadioGroup->setMinimumHeight(166);
    }
    const int chosen = run(form, items, 0, caption);
    // Without a usable choice, or when fields is shorter than the captions, orderBy keeps its old
    // value.
    if (chosen < 1 || chosen > fields.size())
        return;
    // The leading space lets the clause be appended to a statement: alias A with field ROOM_ID
    // gives " ORDER BY A.ROOM_ID", and an empty alias drops the dot too.
    orderBy = QStringLiteral(" ORDER BY ") + (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) +
              fields.at(chosen - 1);
}

} // namespace velmora
