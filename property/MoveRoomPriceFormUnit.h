#pragma once
// Price adjustment of the rooms the register shows: every room of the query
// handed over gets its unit price (or, priced as a whole, its room price) raised
// or lowered by an amount or a percentage, and its money, total and balance
// recomputed. Each room is saved before the next one is touched.
#include "Decimal.h"
#include "OkCloseDialogUnit.h"

#include <QPointer>

class QGroupBox;
class QLabel;
class QRadioButton;

namespace velmora {

class TKQEdit;
class TKQQuery;

class TMoveRoomPriceForm : public TOkCloseDialog {
    Q_OBJECT
public:
    explicit TMoveRoomPriceForm(QWidget *owner = nullptr);

    // The ways of the group 调价方式, in the order of its buttons.
    enum Way { NoWay, AmountUp, AmountDown, PercentUp, PercentDown };

    QPointer<TKQQuery> TargetRoomQuery;
    int MoneyDecimals = 2;
    QString MoneyRoundMode;
    int PriceDecimals = 2;
    QString PriceRoundMode;

    QGroupBox *GroupBox1 = nullptr;       // 调价方式
    QRadioButton *RadioButton1 = nullptr; // amount 上浮
    QRadioButton *RadioButton2 = nullptr; // amount 下调
    QRadioButton *RadioButton3 = nullptr; // percentage 上浮
    QRadioButton *RadioButton4 = nullptr; // percentage 下调
    TKQEdit *EditMoney = nullptr;         // 金额
    TKQEdit *EditPercent = nullptr;       // %[百分比]

    Way way() const;
    // One price moved the chosen way by amount a or percentage p, unrounded.
    static Decimal Adjusted(Way way, const Decimal &value, const Decimal &a, const Decimal &p);

protected:
    void FormShow() override;
    void OkClick() override;

private:
    void chooseAmount(bool amount);
    void adjustRoom(Way way, const Decimal &a, const Decimal &p);
};

} // namespace velmora
