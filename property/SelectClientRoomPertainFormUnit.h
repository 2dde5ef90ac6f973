#pragma once
// The list of what was sold with one room besides the room itself (attached rooms,
// attached facilities): one design, its member (table, name and price columns,
// pick list, captions) given by each window. The opener hands over its rights and
// its room dataset positioned on the room; the rows are keyed by that room, listed
// from the highest price down, with the price sum in the grid's footer.
#include "WindowRequests.h"
#include "KQAppPopFormUnit.h"
#include "FieldsData.h"

#include "Decimal.h"

#include <QPointer>

class QLabel;

namespace velmora {

class Dataset;
class TKQDBComboEdit;

struct TPertainMember {
    const char *formName;         // object name: the class name without the T
    const char *title;            // window caption
    const char *table;            // the attached rows
    const char *nameField;        // name column (key with the room)
    const char *priceField;       // price column; the room's total column of the same name
    const char *nameCaption;      // caption of the name column
    const char *pickTable;        // value list of the names
    const char *duplicateMessage; // the name twice for one room
};

// The two members.
extern const TPertainMember kPertainRooms;
extern const TPertainMember kPertainFacilities;

class TSelectClientRoomPertainForm : public TKQAppPopForm, public TakesRequest<RoomWindowRequest> {
    Q_OBJECT
public:
    TSelectClientRoomPertainForm(QWidget *owner, const TPertainMember &member);
    ~TSelectClientRoomPertainForm() override;
    void takeRequest(const RoomWindowRequest &r) override
    {
        RoomDataSet = r.RoomDataSet;
        Rights = r.Rights;
    }

    QLabel *Label1 = nullptr;                 // the room: house address and room number
    TKQDBComboEdit *KQDBComboEdit1 = nullptr; // name, its button picks from the value list
    QWidget *KQDBEdit1 = nullptr;             // price
    QWidget *KQDBEdit2 = nullptr;             // note

    // The opener's dataset positioned on the room.
    QPointer<Dataset> RoomDataSet;

    const TPertainMember &member() const { return m_member; }
    // The footer sum of the prices (what the opener stores in the room).
    Decimal PriceSum() const;

protected:
    void FormShow() override;
    void button_addClick(QObject *sender) override;
    void button_saveClick(QObject *sender) override;

private:
    bool listEditing() const;
    bool PickName();

    TPertainMember m_member;
};

} // namespace velmora
