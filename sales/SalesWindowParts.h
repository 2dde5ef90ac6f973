#pragma once
// What the chart and the money query windows share: their fixed size by the
// main window, the region tree on the left (root "房产项目", projects cut to the
// user's own while project rights apply), the values the search dialog asks
// them for, and a query of their own on one table.
#include "FieldsData.h"
#include "GridCanvas.h"

#include <QPointer>
#include <QString>
#include <QWidget>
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

// A picker window a window makes the first time it is needed and frees with
// itself (get() is called where T is known; freeing needs only QWidget).
template <class T>
class LazyWindow {
public:
    LazyWindow() = default;
    LazyWindow(const LazyWindow &) = delete;
    LazyWindow &operator=(const LazyWindow &) = delete;
    ~LazyWindow() { delete m_window.data(); }
    T *get()
    {
        if (!m_window)
            m_window = new T(nullptr);
        return static_cast<T *>(m_window.data());
    }

private:
    QPointer<QWidget> m_window;
};
// The salesperson picker shared by a window's search and the windows it opens.
using LazyEmployeePicker = LazyWindow<TSelectEmployeeForm>;
// The framed caption line over a window's grid ("Panel2" under `parent`, added to
// `into`) and its centred label "KQ3DLabel1", which is returned.
TKQ3DLabel *AddCaptionPanel(QWidget *parent, QBoxLayout *into);
// The centred label "KQ3DLabel1" filling `panel` (which has no layout yet).
TKQ3DLabel *AddHeading(QWidget *panel);
// A query on the main database named `name`; with a table, its update statements from the schema.
TKQQuery *MakeSalesQuery(QObject *owner, const char *name, const QString &table = QString());

// A row colour on one cell: the selected row shows it in its text (or in
// `selectedText` when given), another row as its background under window text;
// nothing for an invalid colour.
void ApplyRowColour(TCellCanvas &canvas, const TGridDrawState &state, const QColor &colour,
                    const QColor &selectedText = QColor());

// A record's room id that names no room: empty, the root G001, or the text
// ROOM_RECORD_ID that project-level records carry.
bool IsNoRoom(const QString &roomRecordId);

// The value pickers of the search dialogs: `value` shown, `id` compared; both
// unchanged when the field has no picker or nothing was picked.
void SalesFindPopup(TSelectEmployeeForm *employees, QString &value, QString &id, const QString &fieldName);

} // namespace velmora
