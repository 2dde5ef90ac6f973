#pragma once
// The combined room card: one existing room (its ROOM_RECORD_ID, or the current
// row of the opener's list) read into a query of its own, shown and edited there,
// saved through its own statements and verified; laid out from the room field
// settings as the room cards are, with the money rules and value pickers of the
// room forms on its editors. The tool strip and the money pickers open the
// windows that hang on the room. A save never writes the totals the money
// windows keep (receipts, fee collections, commissions) from what the card read:
// the owed amounts are recomputed from the stored row in the save's transaction.
#include "ShowRoomFormUnit.h"

namespace velmora {

class TShowEditRoomForm : public TShowRoomForm {
    Q_OBJECT
public:
    explicit TShowEditRoomForm(QWidget *owner = nullptr);
    ~TShowEditRoomForm() override;
    void takeRequest(const RoomCardRequest &r) override;

    QString RoomRecordId;       // the room to show; empty: the current row of EditQuery
    int PriceDecimals = 2;
    QString PriceRoundMode;
    UpdateSql *UpRoomStatus = nullptr; // writes the status and verifier columns only

    // The columns the card's save writes: the room's own, not the totals the money windows keep.
    QStringList SavedColumns() const;

    void SetRoomStatusRules();
    void InitRoomFieldDescriptors() override;

    void SpeedButton8Click(QObject *sender) override;

protected:
    QString RoomIdToLoad() const override;
    Dataset *PlanRoomDataSet() const override;
    void CommissionDueClosed(QWidget *window) override;
    void FormShow() override;
    void FormCloseQuery(bool &canClose) override;
    void button_editClick(QObject *sender) override;
    void button_saveClick(QObject *sender) override;
    void button_cancelClick(QObject *sender) override;
    void button_OkClick(QObject *sender) override;
    void DSStateChange() override;

private:
    void keepOwedAmounts();
    void refreshKeptTotals();
    void openFromPicker(const QString &column);

    QString m_savedRoomId; // the room whose owed amounts the running save recomputes
};

} // namespace velmora
