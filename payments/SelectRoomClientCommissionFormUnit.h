#pragma once
// The agency fees charged on one room, one row per fee name: entered, verified and
// printed; the room's fees due, collected and owed are kept with every fee written.
#include "RoomMoneyFormUnit.h"

namespace velmora {

class TKQDBComboEdit;

class TSelectRoomClientCommissionForm : public TRoomMoneyForm {
    Q_OBJECT
public:
    explicit TSelectRoomClientCommissionForm(QWidget *owner = nullptr);

    QLabel *Label1 = nullptr;                           // the room: house address and room number
    TKQDBComboEdit *KQDBComboEdit_COMMISSION_NAME = nullptr;
    QWidget *KQDBEdit_COMMISSION_MONEY = nullptr;
    QWidget *KQDBEdit_NOTE = nullptr;

    // The room's caption, the report name and the sums row of the print.
    bool completePrint(PrintRequest &p) override;

protected:
    void FormShow() override;
    void button_saveClick(QObject *sender) override;
    void button_OkClick(QObject *sender) override;

    void recordShown() override;
};

} // namespace velmora
