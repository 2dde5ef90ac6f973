#pragma once
// What the money windows of one room share (receipts, agency fees and their
// collections, salespeople's commissions): the opener's room dataset (and plan
// line), the shared employee picker, the rights and money settings handed over as
// a request, a header of captions and values, the stored-status re-reads that
// guard saves, deletes and verifications against other workstations, the status
// chooser, the value-list and employee pickers of the editors, and printing.
// A window opened without rights in its request has none.
#include "KQAppPopFormUnit.h"
#include "FieldsData.h"
#include "WindowRequests.h"

#include <QPointer>

class QGridLayout;
class QLabel;
class QPushButton;

namespace velmora {

class Dataset;
class TSelectEmployeeForm;

// The text of a sums row, one entry per export column ('' under a column without one).
TExcelFieldArray ExportSumsRow(const QStringList &texts);

class TRoomMoneyForm : public TKQAppPopForm, public TakesRequest<RoomWindowRequest> {
    Q_OBJECT
public:
    TRoomMoneyForm(QWidget *owner, const QString &formName, const QString &caption);
    ~TRoomMoneyForm() override;
    void takeRequest(const RoomWindowRequest &r) override;

    QPointer<Dataset> RoomDataSet;     // the opener's room row
    QPointer<Dataset> PlanLineDataSet; // the opener's plan line (plan-line windows)
    int MoneyDecimals = 0;
    QString MoneyRoundMode;
    QString MasterDataSetPath;
    TPrintFieldsArray FieldDescriptors; // the room's print fields

    // The shared picker, or (none handed over) one of the window's own.
    TSelectEmployeeForm *Employees();

    QLabel *LabelRoomAdd = nullptr;    // the room in the header (addRoomHeader)
    QLabel *LabelClientName = nullptr; // its buyer (addRoomHeader with the buyer)

    // Text of a field of a dataset's current row ('' without one).
    static QString RowText(Dataset *ds, const QString &field);
    // An amount as the header shows it: read as money, written as money is on screen.
    static QString PlainMoney(const QString &text);

protected:
    void FormShow() override;
    void button_OkClick(QObject *sender) override;
    // A new row belongs to the owner row (the room, or the plan line with its room).
    void button_addClick(QObject *sender) override;

    // The rows the window lists and the new rows belong to; plan-line windows: the line.
    virtual Dataset *OwnerRows() const;
    virtual bool OfPlanLine() const { return false; }
    // Opens Query on the rows of `table` that belong to the owner row, in `order`.
    void OpenOwnedRows(const QString &table, const QString &order);
    // The first header row: the room (and its buyer); recordShown() fills it from the room.
    void addRoomHeader(bool withClient);
    // Amount labels in header row `row`: (column of the owner row, caption); ShowAmounts fills them.
    void AddAmounts(int row, const QList<QPair<QString, QString>> &amounts);
    // Amount labels of the room's columns, captioned as the room's fields are.
    void AddRoomAmounts(int row, const QStringList &columns);
    void ShowAmounts();
    // The header: the room and the amounts, from the owner rows as now stored.
    void recordShown() override;

    // The header: a row of caption and value labels (value named `name`).
    QLabel *addHeader(int row, int column, const QString &caption, const QString &name, int span = 1);
    QGridLayout *header() const { return m_header; }

    // Refuses (message, silent stop) when the current row's stored status is 已审核.
    void RefuseIfVerified(const QString &table, const QStringList &keyFields, const QString &message) const;
    // The status chooser on the current row; with `reRead` the stored status must
    // still be the one read. Verifying never recomputes totals.
    void VerifyCurrent(const QString &table, const QStringList &keyFields, bool reRead);
    // Value-list picker on `field` of Query (caption, value table); true when picked.
    bool PickValue(const QString &field, const QString &caption, const QString &table);
    // The employee picker into `field` of Query; true when picked.
    bool PickEmployee(const QString &field);
    // The colours of a row: its background, and the text of its selected cell
    // (which keeps the highlight); invalid: the grid's own.
    struct RowColours {
        QColor background;
        QColor selectedText;
    };
    using RowColour = std::function<RowColours(int row)>;
    void ColourRows(RowColour rule);
    // A row colour as the settings write it ($00BBGGRR).
    static QColor Bgr(unsigned value);
    // The print button: the description's request (completePrint adds the
    // window's own fields) through the print entry form, or, while there is none,
    // the window's rows as a list.
    void PrintMoney();
    // The family's own fields of every print: exported, with a serial column. A
    // window's completePrint starts with it.
    bool completePrint(PrintRequest &p) override;
    // The print button is PrintMoney's, not the description's default.
    Target describeTarget() override;

    // The query's fields in the order of its descriptors (after each open).
    void ArrangeFields();
    // The window lists only: no add, edit, delete, save or cancel.
    void ListOnly();
    // The bottom bar's buttons, in this order after its stretch.
    void ArrangeBar(const QList<QPushButton *> &buttons);
    // Makes the OK button the verify button ("审核[F3]").
    void UseVerifyButton();

private:
    QPointer<TSelectEmployeeForm> m_picker;
    TSelectEmployeeForm *m_ownPicker = nullptr;
    QGridLayout *m_header = nullptr;
    QList<QPair<QString, QLabel *>> m_amounts;
    bool m_verifyButton = false;
};

// The caption of a room column as configured (its column name when none is).
QString RoomCaption(const QString &column);

// The room over a window's editors: "Label1", bold and centred.
QLabel *RoomTitleLabel(QWidget *parent);

// Print fields offered to single-table templates, from (field, caption) pairs.
TPrintFieldsArray ListedPrintFields(const QList<QPair<QString, QString>> &fields);

} // namespace velmora
