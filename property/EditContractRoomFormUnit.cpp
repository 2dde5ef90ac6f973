/*
 * Edits the agency contract figures of a room and keeps the dependent ones in step while the user
 * types. Each keystroke in one of the four open boxes reaches Typed, which recalculates the fields
 * that follow from that box and finishes with the premium. Values are written to the query's
 * fields, and reads go through a helper that prefers the text of the focused box, since its field
 * is not yet updated. The query belongs to the opener and must be editing for a recalculation to
 * happen.
 */
#include "EditContractRoomFormUnit.h"

#include "DBControls.h"
#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQLEditUnit.h"
#include "KQQueryUnit.h"
#include "EditorFactory.h"
#include "PopupParts.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TEditContractRoomForm::TEditContractRoomForm(QWidget *owner) : TKQBasePopEditShowForm(owner)
{
    setObjectName(QStringLiteral("EditContractRoomForm"));
    setWindowTitle(QStringLiteral("房产代理资料录入编辑窗口"));
    KQLeaveOutButtons(this, DS, {Button_add, button_delete, Button_Print, button_Ok});

    LabelTitle = MakeTitleLabel(Panel1, QStringLiteral("LabelTitle"));

    auto *figures = new QWidget(Panel1);
    figures->setObjectName(QStringLiteral("PanelFigures"));
    // The unit also decides the length: % allows 6 characters, enough for 100.00, and other units
    // 15. A box marked as worked is read-only, since its value is calculated.
    const auto box = [](const char *field, const char *name, const char *caption, const char *unit,
                        TKQLDBComboEdit *&member, bool worked = false) {
        return TEditorData{.FieldName = field, .Name = name, .Caption = caption, .MaxLength = *unit == '%' ? 6 : 15,
                           .ReadOnly = worked, .ClickFocus = worked, .Into = Into(member), .Unit = unit};
    };
    // A percentage with two places ("12.50", "100.00"); the commissions after it follow from the others.
    describe({.Table = "KQ_ROOM_TABLE",
              .Editors = {box("CONTRACT_PRICE", "EditPrice", "合同底价", "元", EditPrice),
                          box("CONTRACT_SELL_MONEY", "EditSellMoney", "合同金额", "元", EditSellMoney),
                          box("CONTRACT_RATE", "EditRate", "佣金比例", "%", EditRate),
                          box("CONTRACT_MONEY", "EditMoney", "底价佣金", "元", EditMoney),
                          box("CONTRACT_REAL_MONEY", "EditRealMoney", "实售佣金", "元", EditRealMoney, true),
                          box("CONTRACT_OUT_MONEY", "EditOutMoney", "溢价佣金", "元", EditOutMoney, true)},
              .Across = 2},
             figures);
    editorGrid()->setContentsMargins(0, 0, 0, 0);
    for (TKQLDBComboEdit *e : {EditRealMoney, EditOutMoney})
        setControlTag(e, 3); // keeps the browsing colour while the row is edited
    auto *notes = new QGridLayout;
    const char *const noteTexts[] = {"合同金额=合同底价×销售面积", "底价佣金=合同金额×佣金比例 ",
                                     "实际佣金=实售金额×佣金比例 ", "溢价佣金=实际佣金－底价佣金"};
    for (int i = 0; i < 4; ++i) {
        auto *note = new QLabel(QString::fromUtf8(noteTexts[i]), Panel1);
        note->setObjectName(QStringLiteral("LabelNote%1").arg(i + 1));
        notes->addWidget(note, i / 2, i % 2);
    }
    auto *lay = new QVBoxLayout(Panel1);
    lay->addWidget(LabelTitle);
    lay->addWidget(figures);
    lay->addLayout(notes);
    lay->addStretch(1);
    resize(640, 260);

    // textEdited fires for the user's typing and not for text set by the program, so the values
    // Typed writes do not start it again. The two calculated boxes are left unconnected.
    for (TKQLDBComboEdit *e : {EditPrice, EditSellMoney, EditRate, EditMoney})
        connect(e, &QLineEdit::textEdited, this, [this, e] { guardControl(this, [this, e] { Typed(e); }); });
}

// The title follows the current room's address and is blank without an open query, the field or a
// row. The width is kept at 10 or more even if the panel is still very narrow.
void TEditContractRoomForm::recordShown()
{
    Field *f = EditQuery && EditQuery->active() ? EditQuery->findField(QStringLiteral("ROOM_ADD")) : nullptr;
    LabelTitle->setText(f && !EditQuery->isEmpty() ? f->asString() : QString());
    LabelTitle->setFixedWidth(qMax(10, Panel1->width() - 5));
}

void TEditContractRoomForm::button_editClick(QObject *sender)
{
    if (!EditQuery || !EditQuery->active() || EditQuery->isEmpty()) {
        ShowPromptMsg(QStringLiteral("要先录入房屋"));
        return;
    }
    // The manage right edits a room in a locked status too.
    if (Rights.Currency)
        EditQuery->Verifying = true;
    TKQBasePopEditShowForm::button_editClick(sender);
}

Decimal TEditContractRoomForm::number(TKQLDBComboEdit *box) const
{
    // The box being typed in holds what its field gets only when it is left.
    if (box->hasFocus())
        return StrToMoney(box->text());
    // A box without the focus is read from its field, which may have been written a moment ago by
    // Typed; the box text is the fallback when no field is bound.
    return StrToMoney(box->field() ? box->field()->asString() : box->text());
}

// Reads the stored value whatever is being typed, and needs a query that is set, which Typed
// checks before it gets here.
Decimal TEditContractRoomForm::column(const char *field) const
{
    return StrToMoney(EditQuery->fieldByName(QLatin1String(field))->asString());
}

void TEditContractRoomForm::setMoney(const char *field, const Decimal &value)
{
    EditQuery->fieldByName(QLatin1String(field))->setAsString(value.toString());
}

// The premium is the actual commission less the base commission, as the note in the window says:
// 12000 less 10000 gives 2000. When no result comes back, the field is cleared so that no outdated
// figure remains.
void TEditContractRoomForm::Premium()
{
    const Decimal real = column("CONTRACT_REAL_MONEY");
    const Decimal base = number(EditMoney);
    Field *out = EditQuery->fieldByName(QStringLiteral("CONTRACT_OUT_MONEY"));
    if (const std::optional<Decimal> premium = ContractPremium(real, base, MoneyDecimals, MoneyRoundMode))
        out->setAsString(premium->toString());
    else
        out->clear();
}

void TEditContractRoomForm::Typed(TKQLDBComboEdit *box)
{
    // Changes count only while the row is being edited and the box has the focus, because the
    // helper that reads the boxes relies on the focus to pick the typed text.
    if (!EditQuery || !EditQuery->isEditing() || !box->hasFocus())
        return;
    const QString basis = EditQuery->fieldByName(QStringLiteral("SELL_AREA"))->asString().trimmed();
    // The room's sales basis selects the built or the inside area. Any other text gives null, and
    // then price and amount cannot be derived from each other.
    const char *areaField = basis == QStringLiteral("按建筑面积")   ? "BUILD_AREA"
                            : basis == QStringLiteral("按套内面积") ? "INSIDE_AREA"
                                                                    : nullptr;
    // The rate is read at the moment of the call, so a rate being typed, or one just written to
    // its field, already counts.
    auto commission = [this](const Decimal &amount) {
        return ContractCommission(amount, number(EditRate), MoneyDecimals, MoneyRoundMode);
    };
    if (box == EditPrice) {
        // The amount is written first because the commission reads it back. With price 5000, area
        // 100 and rate 2, the amount becomes 500000 and the commission 10000. Without an area
        // basis the existing amount is used.
        if (areaField)
            setMoney("CONTRACT_SELL_MONEY", ContractSellMoney(number(EditPrice), column(areaField), MoneyDecimals, MoneyRoundMode));
        setMoney("CONTRACT_MONEY", commission(column("CONTRACT_SELL_MONEY")));
    } else if (box == EditSellMoney) {
        const Decimal amount = number(EditSellMoney);
        Field *price = EditQuery->fieldByName(QStringLiteral("CONTRACT_PRICE"));
        // Works back from amount to unit price. Without an area basis the price is cleared; if no
        // unit price results from the area, it stays as it was.
        if (!areaField) {
            price->clear();
        } else if (const auto unit = ContractUnitPrice(amount, column(areaField), PriceDecimals, PriceRoundMode)) {
            price->setAsString(unit->toString());
        }
        // The amount as typed: its field takes the text only when the box is left.
        setMoney("CONTRACT_MONEY", commission(amount));
    } else if (box == EditRate) {
        // The rate affects both commissions: one on the contract amount, the other on the real
        // sale sum. Price and amount leave the latter alone, as it does not depend on them.
        setMoney("CONTRACT_MONEY", commission(column("CONTRACT_SELL_MONEY")));
        setMoney("CONTRACT_REAL_MONEY", commission(column("REAL_ROOM_SUM_MONEY")));
    } else if (box == EditMoney) {
        Field *rate = EditQuery->fieldByName(QStringLiteral("CONTRACT_RATE"));
        // Works back from commission to rate: 10000 on an amount of 500000 is 2 percent. The rate
        // field must be written or cleared before the next step, which reads it for the actual
        // commission.
        const std::optional<Decimal> r = ContractRate(number(EditMoney), number(EditSellMoney));
        if (r)
            rate->setAsString(r->toString());
        else
            rate->clear();
        setMoney("CONTRACT_REAL_MONEY", commission(column("REAL_ROOM_SUM_MONEY")));
    }
    // Comes last in every case, because it reads both commissions that the branches above may have
    // changed.
    Premium();
}

VELMORA_REGISTER_KIND(velmora::kinds::EditContractRoom, TEditContractRoomForm);

} // namespace velmora
