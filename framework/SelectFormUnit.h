#pragma once
// The base-data picker (a list of one table's values), its family of look-ups,
// the search run of the list windows with its count message, and the footer
// total of a list grid.
#include "FunctionKeys.h"

#include <QDialog>
#include <QString>
#include <functional>

class QPushButton;

namespace velmora {

class DataSource;
class Dataset;
class SqlQuery;
class TKQNDBGrid;

class TSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectForm(QWidget *parent = nullptr);
    ~TSelectForm() override;

    TKQNDBGrid *DBGrid = nullptr;
    SqlQuery *Query_Select = nullptr;
    DataSource *DataSource1 = nullptr;
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;

    // Fits the visible columns to about 102 characters in all (run at showing).
    void FitColumns();
    static void FitColumns(Dataset *ds);

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void okIfRows();
    // F3 confirms and F12 closes, as in every base.
    FunctionKeyButtons functionKeys() const;
};

// The look-ups: False when a value was chosen, True when nothing was.
bool SelectRoomStatus(QString &status, QString &statusId);
bool SelectRoomModel(QString &roomModel, QString &modelRecordId);
bool SelectCommissionName(QString &name, QString &kind);
bool SelectPayCommissionName(QString &name, QString &kind);
bool SelectPayRoomName(QString &name, QString &kind);
bool SelectAwakeName(QString &name, QString &kind);
bool SelectAwakeResult(QString &name, QString &kind);
// n = 1 ... 12: the configurable employee text column n, under the caller's caption.
bool SelectEmployeeTextField(int n, QString &value, QString &kind, const QString &caption);
inline bool SelectEmployeeTextField1(QString &value, QString &kind, const QString &caption)
{
    return SelectEmployeeTextField(1, value, kind, caption);
}
inline bool SelectEmployeeTextField2(QString &value, QString &kind, const QString &caption)
{
    return SelectEmployeeTextField(2, value, kind, caption);
}
inline bool SelectEmployeeTextField3(QString &value, QString &kind, const QString &caption)
{
    return SelectEmployeeTextField(3, value, kind, caption);
}
inline bool SelectEmployeeTextField4(QString &value, QString &kind, const QString &caption)
{
    return SelectEmployeeTextField(4, value, kind, caption);
}
inline bool SelectEmployeeTextField5(QString &value, QString &kind, const QString &caption)
{
    return SelectEmployeeTextField(5, value, kind, caption);
}
inline bool SelectEmployeeTextField6(QString &value, QString &kind, const QString &caption)
{
    return SelectEmployeeTextField(6, value, kind, caption);
}
inline bool SelectEmployeeTextField7(QString &value, QString &kind, const QString &caption)
{
    return SelectEmployeeTextField(7, value, kind, caption);
}
inline bool SelectEmployeeTextField8(QString &value, QString &kind, const QString &caption)
{
    return SelectEmployeeTextField(8, value, kind, caption);
}
inline bool SelectEmployeeTextField9(QString &value, QString &kind, const QString &caption)
{
    return SelectEmployeeTextField(9, value, kind, caption);
}
inline bool SelectEmployeeTextField10(QString &value, QString &kind, const QString &caption)
{
    return SelectEmployeeTextField(10, value, kind, caption);
}
inline bool SelectEmployeeTextField11(QString &value, QString &kind, const QString &caption)
{
    return SelectEmployeeTextField(11, value, kind, caption);
}
inline bool SelectEmployeeTextField12(QString &value, QString &kind, const QString &caption)
{
    return SelectEmployeeTextField(12, value, kind, caption);
}

// Closes the query, gives it the statement and opens it with the progress window,
// then tells the user how many rows were found (a TKQQuery by its own close and open).
void RunFindQuery(SqlQuery *query, const QString &sql);

// The footer sum text of the grid's column bound to the field ('' when none or
// when the grid has fewer than two columns).
void GetGridFooterText(TKQNDBGrid *grid, const QString &fieldName, QString &text);

} // namespace velmora
