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

// The columns read from their editors (one the form lacks reads as empty, 0).
const RoomColumn kEditorColumns[] = {C::PublicArea,       C::InsideArea,           C::BuildArea, C::SellPrice,
                                     C::RoomMoney,        C::PertainRoomMoney,     C::PertainFacilityMoney,
                                     C::PayMoney,         C::FirstPayMoney,        C::SumMoney,
                                     C::CommissionMoney,  C::CommissionPayMoney};
// The columns whose editor's focus says which column is being typed.
const RoomColumn kTypedColumns[] = {C::PublicArea, C::SellArea, C::SellPrice, C::RoomMoney, C::CommissionMoney,
                                    C::CommissionPayMoney};

class TRoomMoneyRules : public QObject {
public:
    TRoomMoneyRules(QWidget *form, Dataset *room, const TRoomMoneyEditors &editors, const TRoomMoneySettings &s)
        : QObject(form), m_form(form), m_room(room), m_e(editors), m_s(s)
    {
        for (RoomColumn c : kEditorColumns)
            if (QLineEdit *edit = m_e.Columns[size_t(c)])
                connect(edit, &QLineEdit::textChanged, this, [this, c] { run(c); });
        if (m_e.SellAreaList)
            // The user's choice only: the list showing the column anew recomputes nothing.
            connect(m_e.SellAreaList, &QComboBox::activated, this, [this] { run(C::SellArea); });

        m_typed = typedColumnOf(QApplication::focusWidget());
        // Emitted once the widgets have handled their focus events: an editor entered
        // shows its editing text before it counts as typed, and one left writes its
        // text back while it still counts.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            if (m_typed && holds(flagged(*m_typed), old))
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
    // The editor whose focus flags column `c` as typed.
    QWidget *flagged(RoomColumn c) const
    {
        if (c == C::SellArea)
            return m_e.SellAreaList;
        return m_e.Columns[size_t(c)];
    }
    std::optional<RoomColumn> typedColumnOf(const QWidget *w) const
    {
        for (RoomColumn c : kTypedColumns)
            if (holds(flagged(c), w))
                return c;
        return std::nullopt;
    }

    static QString text(const QLineEdit *e) { return e ? e->text() : QString(); }
    static QString text(const QComboBox *b) { return b ? b->currentText() : QString(); }

    Field *column(RoomColumn c) const
    {
        Field *f = m_room->findField(RoomColumnName(c));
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
        for (RoomColumn c : kEditorColumns) {
            if (!feesTyped && (c == C::CommissionMoney || c == C::CommissionPayMoney))
                continue;
            const QString t = text(m_e.Columns[size_t(c)]);
            // A unit price counts as empty only when none is stored and none is shown.
            if (c == C::SellPrice && row.isNull(C::SellPrice) && t.trimmed().isEmpty())
                continue;
            row.set(c, StrToMoney(t));
        }
        row.SellArea = text(m_e.SellAreaList);
        // The entry form's shown basis, or the list's.
        row.PriceBackBasis = m_s.PriceBackFromList ? text(m_e.SellAreaList) : text(m_e.SellAreaShown);
        row.ClientName = text(m_e.ClientName);
        return row;
    }

    // A rule runs only while the row is being edited; its errors go where a control's go.
    void run(RoomColumn changed)
    {
        if (!m_room || !m_room->active() || !m_room->isEditing())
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
    TRoomMoneyEditors m_e;
    TRoomMoneySettings m_s;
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

QObject *AttachRoomMoneyRules(QWidget *form, Dataset *room, const TRoomMoneyEditors &editors,
                              const TRoomMoneySettings &settings)
{
    return new TRoomMoneyRules(form, room, editors, settings);
}

} // namespace velmora
