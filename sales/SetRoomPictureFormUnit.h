#pragma once
// The chart settings dialog: rooms per row and the width of each cell, both
// whole numbers above 0, stored for the current user at once on OK.
#include "OkCloseDialogUnit.h"
#include "SellRoomChartUnit.h"

#include <optional>

namespace velmora {

class TKQEdit;

class TSetRoomPictureForm : public TOkCloseDialog {
    Q_OBJECT
public:
    explicit TSetRoomPictureForm(QWidget *owner = nullptr);

    TKQEdit *Edit1 = nullptr; // 每行房屋数量
    TKQEdit *Edit2 = nullptr; // 每个显示宽度

    // The values shown when the dialog opens.
    void setValues(int colCount, int colWidth);
    // After OK: the values stored.
    TChartSettings Stored;

protected:
    void FormShow() override;
    void OkClick() override;
};

// Shows the dialog on `colCount` rooms per row and `colWidth`: the settings stored
// with OK, nullopt when it was closed.
std::optional<TChartSettings> AskChartSettings(QWidget *owner, int colCount, int colWidth);

} // namespace velmora
