#include "RoomMoneyRules.h"

#include "DBControls.h"
#include "Dataset.h"
#include "Field.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <array>

namespace velmora {

namespace {

using C = RoomColumn;

const QString kSellArea = QStringLiteral("KQDBComboBox_SELL_AREA");
const QString kClientName = QStringLiteral("KQDBEdit_CLIENT_NAME");

// The editor each column's rule hangs on and its operand is read from.
struct Editor {
    RoomColumn Column;
    const char *Name;
};
const Editor kEditors[] = {
    {C::PublicArea, "KQDBEdit_PUBLIC_AREA"},
    {C::InsideArea, "KQDBEdit_INSIDE_AREA"},
    {C::BuildArea, "KQDBEdit_BUILD_AREA"},
    {C::SellPrice, "KQDBEdit_REAL_SELL_PRICE"},
    {C::RoomMoney, "KQDBEdit_REAL_ROOM_MONEY"},
    {C::PertainRoomMoney, "KQDBComboEdit_REAL_PERTAIN_ROOM_MONEY"},
    {C::PertainFacilityMoney, "KQDBComboEdit_REAL_PERTAIN_FACILITY_MONEY"},
    {C::PayMoney, "KQDBComboEdit_ROOM_PAY_MONEY"},
    {C::FirstPayMoney, "KQDBComboEdit_ROOM_FIRST_PAY_MONEY"},
    {C::SumMoney, "KQDBEdit_REAL_ROOM_SUM_MONEY"},
    {C::CommissionMoney, "KQDBComboEdit_COMMISSION_MONEY"},
    {C::CommissionPayMoney, "KQDBComboEdit_COMMISSION_PAY_MONEY"},
};
// The editors whose focus says which column is being typed.
const RoomColumn kTypedColumns[] = {C::PublicArea, C::SellArea, C::SellPrice, C::RoomMoney, C::CommissionMoney,
                                    C::CommissionPayMoney};

class TRoomMoneyRules : public QObject {
public:
    TRoomMoneyRules(QWidget *form, Dataset *room, const TRoomMoneySettings &s)
        : QObject(form), m_form(form), m_room(room), m_s(s)
    {
        for (const Editor &e : kEditors)
            if (auto *edit = m_form->findChild<QLineEdit *>(QLatin1String(e.Name)))
                connect(edit, &QLineEdit::textChanged, this, [this, c = e.Column] { run(c); });
        if (auto *box = m_form->findChild<QComboBox *>(kSellArea))
            // The user's choice only: the list showing the column anew recomputes nothing.
            connect(box, &QComboBox::activated, this, [this] { run(C::SellArea); });

        for (RoomColumn c : kTypedColumns)
            m_flagged[size_t(c)] = m_form->findChild<QWidget *>(editorName(c));
        m_typed = typedColumnOf(QApplication::focusWidget());
        // Emitted once the widgets have handled their focus events: an editor entered
        // shows its editing text before it counts as typed, and one left writes its
        // text back while it still counts.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            if (m_typed && holds(m_flagged[size_t(*m_typed)], old))
                m_typed.reset();
            if (const auto c = typedColumnOf(now))
                m_typed = c;
        });
    }

private:
    static bool holds(const QWidget *editor, const QWidget *w)
    {
        return editor && w && (editor == w || editor->isAncestorOf(w));
    }
    static QString editorName(RoomColumn c)
    {
        if (c == C::SellArea)
            return kSellArea;
        for (const Editor &e : kEditors)
            if (e.Column == c)
                return QLatin1String(e.Name);
        return {};
    }
    std::optional<RoomColumn> typedColumnOf(const QWidget *w) const
    {
        for (RoomColumn c : kTypedColumns)
            if (holds(m_flagged[size_t(c)], w))
                return c;
        return std::nullopt;
    }

    // The dataset handed over, else the one the opener set as the form's "EditQuery".
    Dataset *room() const
    {
        return m_room ? m_room.data() : qobject_cast<Dataset *>(m_form->property("EditQuery").value<QObject *>());
    }

    QString text(const QString &editor) const
    {
        QWidget *w = m_form->findChild<QWidget *>(editor);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *b = qobject_cast<QComboBox *>(w))
            return b->currentText();
        return {};
    }

    Field *column(RoomColumn c) const
    {
        Field *f = room()->findField(RoomColumnName(c));
        return f && f->kind() == FieldKind::Data ? f : nullptr;
    }
    std::optional<Decimal> stored(RoomColumn c) const
    {
        const Field *f = column(c);
        return f && !f->isNull() ? std::optional<Decimal>(f->asDecimal()) : std::nullopt;
    }

    // The operands: what the editors show (a value still being typed counts), an
    // editor the form lacks as 0; the agency fees as stored unless one of theirs
    // is being typed; the rest as stored.
    RoomFigures figures() const
    {
        RoomFigures row;
        for (int i = 0; i < kRoomColumnCount; ++i)
            if (RoomColumn(i) != C::SellArea)
                row.set(RoomColumn(i), stored(RoomColumn(i)));
        const bool feesTyped = m_typed == C::CommissionMoney || m_typed == C::CommissionPayMoney;
        for (const Editor &e : kEditors) {
            if (!feesTyped && (e.Column == C::CommissionMoney || e.Column == C::CommissionPayMoney))
                continue;
            const QString t = text(QLatin1String(e.Name));
            // A unit price counts as empty only when none is stored and none is shown.
            if (e.Column == C::SellPrice && row.isNull(C::SellPrice) && t.trimmed().isEmpty())
                continue;
            row.set(e.Column, StrToMoney(t));
        }
        row.SellArea = text(kSellArea);
        // The entry form's shown basis (KQDBEdit_SELL_AREA), or the list's.
        row.PriceBackBasis = text(m_s.PriceBackFromList ? kSellArea : QStringLiteral("KQDBEdit_SELL_AREA"));
        row.ClientName = text(kClientName);
        return row;
    }

    // A rule runs only while the row is being edited; its errors go where a control's go.
    void run(RoomColumn changed)
    {
        Dataset *r = room();
        if (!r || !r->active() || !r->isEditing())
            return;
        guardControl(m_form, [&] {
            // Each write shows in its editor and runs that column's rule before the next.
            for (const RoomWrite &w : RoomColumnRule(figures(), changed, m_typed, m_s)) {
                Field *f = column(w.Column);
                if (!f)
                    continue;
                if (!w.Value)
                    f->setAsString(QString());
                else if (w.Rounded)
                    f->setAsString(w.Value->toString());
                else
                    f->setValue(QVariant::fromValue(*w.Value));
            }
        });
    }

    QWidget *m_form;
    QPointer<Dataset> m_room;
    TRoomMoneySettings m_s;
    std::array<QPointer<QWidget>, kRoomColumnCount> m_flagged;
    std::optional<RoomColumn> m_typed;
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
    s.PriceBackFromList = true;
    return s;
}

QObject *AttachRoomMoneyRules(QWidget *form, Dataset *room, const TRoomMoneySettings &settings)
{
    return new TRoomMoneyRules(form, room, settings);
}

} // namespace velmora
