#include "RoomMoneyRules.h"

#include "ContractCommission.h"
#include "DBControls.h"
#include "Dataset.h"
#include "Field.h"
#include "KQFunMoney.h"
#include "KQGlobalUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace velmora {

namespace {

// The editors the rules read and hang on.
const QString kPublicArea = QStringLiteral("KQDBEdit_PUBLIC_AREA");
const QString kInsideArea = QStringLiteral("KQDBEdit_INSIDE_AREA");
const QString kBuildArea = QStringLiteral("KQDBEdit_BUILD_AREA");
const QString kSellArea = QStringLiteral("KQDBComboBox_SELL_AREA");
const QString kSellPrice = QStringLiteral("KQDBEdit_REAL_SELL_PRICE");
const QString kRoomMoney = QStringLiteral("KQDBEdit_REAL_ROOM_MONEY");
const QString kPertainRoom = QStringLiteral("KQDBComboEdit_REAL_PERTAIN_ROOM_MONEY");
const QString kPertainFacility = QStringLiteral("KQDBComboEdit_REAL_PERTAIN_FACILITY_MONEY");
const QString kSumMoney = QStringLiteral("KQDBEdit_REAL_ROOM_SUM_MONEY");
const QString kPayMoney = QStringLiteral("KQDBComboEdit_ROOM_PAY_MONEY");
const QString kFirstPayMoney = QStringLiteral("KQDBComboEdit_ROOM_FIRST_PAY_MONEY");
const QString kClientName = QStringLiteral("KQDBEdit_CLIENT_NAME");
const QString kCommission = QStringLiteral("KQDBComboEdit_COMMISSION_MONEY");
const QString kCommissionPay = QStringLiteral("KQDBComboEdit_COMMISSION_PAY_MONEY");

const QString kByBuildArea = QStringLiteral("按建筑面积");
const QString kByInsideArea = QStringLiteral("按套内面积");
const QString kByRoom = QStringLiteral("按房屋销售");

// Places a quotient keeps before the decimal settings round it. Cutting (not rounding)
// there leaves every rounding decision of up to nine places as the exact quotient gives it.
constexpr int kQuotientScale = 12;

// Which editor holds the focus, as far as the rules ask.
enum Focus { PublicAreaFocused, SellAreaFocused, SellPriceFocused, RoomMoneyFocused, CommissionFocused,
             CommissionPayFocused, FocusCount };

class TRoomMoneyRules : public QObject {
public:
    TRoomMoneyRules(QWidget *form, Dataset *room, const TRoomMoneySettings &s)
        : QObject(form), m_form(form), m_room(room), m_s(s)
    {
        onText(kPublicArea, [this] { PublicAreaChange(); });
        onText(kInsideArea, [this] { InsideAreaChange(); });
        onText(kBuildArea, [this] { BuildAreaChange(); });
        if (auto *box = m_form->findChild<QComboBox *>(kSellArea))
            // The user's choice only: the list showing the column anew recomputes nothing.
            connect(box, &QComboBox::activated, this, [this] { run([this] { SellAreaChange(); }); });
        onText(kSellPrice, [this] { SellPriceChange(); });
        onText(kRoomMoney, [this] { RoomMoneyChange(); });
        onText(kPertainRoom, [this] { KeepSumMoney(); });
        onText(kPertainFacility, [this] { KeepSumMoney(); });
        onText(kPayMoney, [this] { KeepOweMoney(); });
        onText(kFirstPayMoney, [this] { KeepOweMoney(); });
        onText(kSumMoney, [this] { SumMoneyChange(); });
        onText(kCommission, [this] { CommissionChange(CommissionFocused); });
        onText(kCommissionPay, [this] { CommissionChange(CommissionPayFocused); });

        const QString flagged[FocusCount] = {kPublicArea, kSellArea, kSellPrice, kRoomMoney, kCommission, kCommissionPay};
        for (int i = 0; i < FocusCount; ++i)
            m_flagged[i] = m_form->findChild<QWidget *>(flagged[i]);
        for (int i = 0; i < FocusCount; ++i)
            m_focused[i] = holds(m_flagged[i], QApplication::focusWidget());
        // Emitted once the widgets have handled their focus events: an editor entered
        // shows its editing text before its flag is set, and one left writes its text
        // back while its flag still stands.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            for (int i = 0; i < FocusCount; ++i) {
                if (holds(m_flagged[i], old))
                    m_focused[i] = false;
                if (holds(m_flagged[i], now))
                    m_focused[i] = true;
            }
        });
    }

private:
    static bool holds(const QWidget *editor, const QWidget *w)
    {
        return editor && w && (editor == w || editor->isAncestorOf(w));
    }

    void onText(const QString &name, std::function<void()> rule)
    {
        if (auto *e = m_form->findChild<QLineEdit *>(name))
            connect(e, &QLineEdit::textChanged, this, [this, rule = std::move(rule)] { run(rule); });
    }

    // The dataset handed over, else the one the opener set as the form's "EditQuery".
    Dataset *room() const
    {
        return m_room ? m_room.data() : qobject_cast<Dataset *>(m_form->property("EditQuery").value<QObject *>());
    }

    // A rule runs only while the row is being edited; its errors go where a control's go.
    void run(const std::function<void()> &rule)
    {
        Dataset *r = room();
        if (!r || !r->active() || !r->isEditing())
            return;
        guardControl(m_form, rule);
    }

    // ---- operands

    QString text(const QString &editor) const
    {
        QWidget *w = m_form->findChild<QWidget *>(editor);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *b = qobject_cast<QComboBox *>(w))
            return b->currentText();
        return {};
    }
    Decimal number(const QString &editor) const { return StrToMoney(text(editor)); }

    Field *column(const char *name) const
    {
        Field *f = room()->findField(QLatin1String(name));
        return f && f->kind() == FieldKind::Data ? f : nullptr;
    }
    Decimal stored(const char *name) const
    {
        const Field *f = column(name);
        return f && !f->isNull() ? f->asDecimal() : Decimal();
    }
    bool storedNull(const char *name) const
    {
        const Field *f = column(name);
        return !f || f->isNull();
    }

    // The area the basis prices by; none for the whole room or any other text.
    std::optional<Decimal> basisArea(const QString &basis) const
    {
        if (basis == kByBuildArea)
            return number(kBuildArea);
        if (basis == kByInsideArea)
            return number(kInsideArea);
        return std::nullopt;
    }

    // ---- writes: exact numbers at the column's own scale, rounded texts, or cleared

    void setNumber(const char *name, const Decimal &v)
    {
        if (Field *f = column(name))
            f->setValue(QVariant::fromValue(v));
    }
    void setText(const char *name, const QString &t)
    {
        if (Field *f = column(name))
            f->setAsString(t);
    }
    void setMoney(const char *name, const Decimal &v) { setText(name, RoundMoneyStr(m_s.MoneyDecimals, m_s.MoneyRoundMode, v)); }
    void setPrice(const char *name, const Decimal &v) { setText(name, RoundMoneyStr(m_s.PriceDecimals, m_s.PriceRoundMode, v)); }
    void clear(const char *name) { setText(name, QString()); }

    // Unit price from the room money over the area; a zero area leaves the price as it is.
    void PriceFromMoney(const Decimal &area)
    {
        if (const auto q = number(kRoomMoney).divided(area, kQuotientScale, Decimal::Round::Truncate))
            setPrice("REAL_SELL_PRICE", *q);
    }

    // Room money from the basis area and the unit price; nothing for a basis without area.
    void MoneyFromBasis()
    {
        if (const auto area = basisArea(text(kSellArea)))
            setMoney("REAL_ROOM_MONEY", *area * number(kSellPrice));
    }

    void BuildFromPublicAndInside() { setNumber("BUILD_AREA", number(kPublicArea) + number(kInsideArea)); }

    // ---- the rules

    void PublicAreaChange()
    {
        if (m_focused[PublicAreaFocused])
            BuildFromPublicAndInside();
    }

    void InsideAreaChange()
    {
        if (!number(kInsideArea).isZero())
            BuildFromPublicAndInside();
        MoneyFromBasis();
    }

    void BuildAreaChange()
    {
        // The building-area editor has no flag of its own: the basis list's stands for it.
        if (m_s.PublicAreaFromBuildArea && m_focused[SellAreaFocused] && !number(kInsideArea).isZero())
            setNumber("PUBLIC_AREA", number(kBuildArea) - number(kInsideArea));
        MoneyFromBasis();
    }

    void SellAreaChange()
    {
        const QString basis = text(kSellArea);
        if (const auto area = basisArea(basis)) {
            if (storedNull("REAL_SELL_PRICE")) {
                if (!number(kRoomMoney).isZero())
                    PriceFromMoney(*area);
            } else {
                setMoney("REAL_ROOM_MONEY", *area * number(kSellPrice));
            }
        } else if (basis == kByRoom) {
            clear("REAL_SELL_PRICE");
        }
    }

    void SellPriceChange()
    {
        if (m_focused[SellPriceFocused])
            MoneyFromBasis();
    }

    void RoomMoneyChange()
    {
        KeepSumMoney();
        if (!m_focused[RoomMoneyFocused])
            return;
        if (const auto area = basisArea(text(m_s.PriceBackBasisEditor)))
            PriceFromMoney(*area);
        else
            clear("REAL_SELL_PRICE");
    }

    void KeepSumMoney()
    {
        setNumber("REAL_ROOM_SUM_MONEY", number(kRoomMoney) + number(kPertainRoom) + number(kPertainFacility));
    }

    void KeepOweMoney()
    {
        const bool noBuyer = text(kClientName).trimmed().isEmpty();
        if (noBuyer && (m_s.ClearOweWithoutBuyer || number(kPayMoney).isZero()))
            clear("ROOM_OWE_MONEY");
        else
            setNumber("ROOM_OWE_MONEY", number(kSumMoney) - number(kPayMoney));
    }

    void SumMoneyChange()
    {
        KeepOweMoney();
        if (!m_s.ContractCommission)
            return;
        setMoney("CONTRACT_REAL_MONEY", ContractCommission(stored("REAL_ROOM_SUM_MONEY"), stored("CONTRACT_RATE"),
                                                           m_s.MoneyDecimals, m_s.MoneyRoundMode));
        const Decimal real = stored("CONTRACT_REAL_MONEY");
        const Decimal base = stored("CONTRACT_MONEY");
        if (!real.isZero() && !base.isZero())
            setMoney("CONTRACT_OUT_MONEY", real - base);
        else
            clear("CONTRACT_OUT_MONEY");
    }

    void CommissionChange(Focus own)
    {
        const Decimal owed = m_focused[own] ? number(kCommission) - number(kCommissionPay)
                                            : stored("COMMISSION_MONEY") - stored("COMMISSION_PAY_MONEY");
        setNumber("COMMISSION_OWE_MONEY", owed);
    }

    QWidget *m_form;
    QPointer<Dataset> m_room;
    TRoomMoneySettings m_s;
    QPointer<QWidget> m_flagged[FocusCount];
    bool m_focused[FocusCount] = {};
};

} // namespace

TRoomMoneySettings ReadRoomMoneySettings()
{
    const DecimalSetting money = ReadDecimalSetting(kMoneyDecimalForm);
    const DecimalSetting price = ReadDecimalSetting(kPriceDecimalForm);
    TRoomMoneySettings s;
    s.MoneyDecimals = money.Decimals;
    s.MoneyRoundMode = money.RoundMode;
    s.PriceDecimals = price.Decimals;
    s.PriceRoundMode = price.RoundMode;
    return s;
}

TRoomMoneySettings WithRoomCardRules(TRoomMoneySettings s)
{
    s.PublicAreaFromBuildArea = false;
    s.ClearOweWithoutBuyer = false;
    s.ContractCommission = false;
    s.PriceBackBasisEditor = kSellArea;
    return s;
}

QObject *AttachRoomMoneyRules(QWidget *form, Dataset *room, const TRoomMoneySettings &settings)
{
    return new TRoomMoneyRules(form, room, settings);
}

} // namespace velmora
