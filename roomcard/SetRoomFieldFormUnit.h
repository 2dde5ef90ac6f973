#pragma once
// The room field designer: 33 slot buttons over a preview of the room form's
// grid; each button opens the slot editor on its slot. The opener hands in the
// open settings query and reads `Modified` afterwards: True only when a slot's
// rows were written, so that the opener rebuilds its room columns only then.
#include "PropertyRequests.h"
#include "SlotLayout.h"

#include <QDialog>
#include <QList>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace velmora {

class Dataset;

class TSetRoomFieldForm : public QDialog, public TakesRequest<RoomFieldSettingsRequest>, public ReportsChanges {
    Q_OBJECT
public:
    explicit TSetRoomFieldForm(QWidget *owner = nullptr);
    void takeRequest(const RoomFieldSettingsRequest &r) override;
    bool changedData() const override { return Modified; }

    Dataset *FieldSettingsQuery = nullptr;
    bool Modified = false;

    QFrame *Panel3;
    QFrame *Panel1;
    QLabel *Label10;
    QPushButton *Button_Close;
    QToolButton *SpeedButton(int slot) const { return qobject_cast<QToolButton *>(m_preview.caption(slot)); }

    // The preview walk over FieldSettingsQuery, run when the window is shown.
    void ArrangeRoomFields();
    // Places one column's preview editor in slot `order` (and captions it).
    void PlaceFieldEditor(const QString &fieldName, const QString &findType, int order, const QString &displayName);
    // The click of slot button `slot` (1 .. 33).
    void SpeedButtonClick(int slot);

    bool isModified() const { return Modified; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void makeSlotButtons();
    void makePreviewEditors();

    TSlotLayoutOptions m_options;
    TSlotWidgets m_preview; // the preview's editors and its slot buttons
    bool FieldsLoaded = false;
};

} // namespace velmora
