#pragma once
// What the chart and the money query windows share: their fixed size by the
// main window, the region tree on the left (root "房产项目", projects cut to the
// user's own while project rights apply), the values the search dialog asks
// them for, and a query of their own on one table.
#include "FieldsData.h"

#include <QPointer>
#include <QString>
#include <functional>

class QBoxLayout;
class QObject;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;

namespace velmora {

class TKQ3DLabel;
class TKQQuery;
class TKQTreeView;
class TSelectEmployeeForm;
class UpdateSql;

inline const QString kSalesGroup = QStringLiteral("房产销售管理");
inline const QString kRootCaption = QStringLiteral("房产项目");

// The main window's client size less 10 by less 35, fixed (a default size when unknown).
void FixSalesWindowSize(QWidget *w);
// A tree under `parent` on the main database with root G001 "房产项目"; its levels
// are set on each expansion with the project cut decided by `restricted`.
TKQTreeView *MakeRegionTree(QWidget *parent, const std::function<bool()> &restricted);
// The region tree at the left of a window's panel, `width` wide, with the column
// beside it that the window fills (its caption, grid and buttons).
QVBoxLayout *PlaceRegionTree(QWidget *panel, TKQTreeView *&tree, int width, const std::function<bool()> &restricted);

// The salesperson picker a window makes the first time it is needed and frees with itself.
class LazyEmployeePicker {
public:
    LazyEmployeePicker() = default;
    LazyEmployeePicker(const LazyEmployeePicker &) = delete;
    LazyEmployeePicker &operator=(const LazyEmployeePicker &) = delete;
    ~LazyEmployeePicker();
    TSelectEmployeeForm *get();

private:
    QPointer<TSelectEmployeeForm> m_picker;
};
// The framed caption line over a window's grid ("Panel2" under `parent`, added to
// `into`) and its centred label "KQ3DLabel1", which is returned.
TKQ3DLabel *AddCaptionPanel(QWidget *parent, QBoxLayout *into);
// The centred label "KQ3DLabel1" filling `panel` (which has no layout yet).
TKQ3DLabel *AddHeading(QWidget *panel);
// A query on the main database named `name`; with a table, its update statements from the schema.
TKQQuery *MakeSalesQuery(QObject *owner, const char *name, const QString &table = QString());

// The audit columns searched on `alias`: verifier, creator and editor, each
// name then date, with their captions.
TFieldsDataArray AuditSearchColumns(const QString &alias);

// A record's room id that names no room: empty, the root G001, or the text
// ROOM_RECORD_ID that project-level records carry.
bool IsNoRoom(const QString &roomRecordId);

// The value pickers of the search dialogs: `value` shown, `id` compared; both
// unchanged when the field has no picker or nothing was picked.
void SalesFindPopup(TSelectEmployeeForm *employees, QString &value, QString &id, const QString &fieldName);

} // namespace velmora
