#pragma once
// What a data window says about itself, once: its table, its result columns with
// their formats, its checks and automatic values, its editors and how many stand
// across, and what it prints. The list, pop-up and one-record bases take it
// through describe(); the rest follows from it and from the schema: the update
// statements, the audit stamps and audit editors, byte limits, uniqueness
// statements, editors with their labels, button editors and their keys, the
// grids' stored layouts, the editor focused on add and edit, and the print
// requests (one, or several the print button chooses among).
// A list window may add a tree that selects its rows, a search, a verify step
// and buttons that open other windows on the current row.
#include "EditorFactory.h"
#include "FieldsData.h"
#include "KQFindFormUnit.h"
#include "WindowOpener.h"
#include "WindowRequests.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class QAbstractButton;
class QGridLayout;

namespace velmora {

class DataSource;
class Dataset;
class TKQForm;
class TKQNDBGrid;
class TKQQuery;
class TFindFormDialog;
class UpdateSql;

// The tree at a list window's left: the node chosen selects the rows.
enum class TreeKind { None, Region, Department, DateRanges };
struct TTreePart {
    TreeKind Kind = TreeKind::None;
    QString RootID;                // the root node (regions: "G001"); none for date ranges
    QString RootCaption;           // its caption (regions: "房产项目")
    int Width = 200;               // the tree's fixed width
    QStringList Ranges;            // date ranges: the nodes' captions, in order
    // The user's rights scope: true while the tree and the rows keep to what the
    // user may see (regions: the user's own projects). Unset: never.
    std::function<bool(const TUserRights &)> Scope;
    bool scoped(const TUserRights &rights) const { return Scope && Scope(rights); }
    explicit operator bool() const { return Kind != TreeKind::None; }
};

// The search dialog of a list window: asked at first show and by the find button.
struct TSearchPart {
    QString Caption;               // the dialog's caption
    QString AllDataSql;            // the statement of "全部数据" (empty: no such button)
    bool AskAtShow = true;         // asked when the window is first shown
    // Cancelled at first show: the condition no row meets, and the caption shown then.
    QString CancelCondition;
    QString CancelCaption = QStringLiteral("查找条件：不显示资料");
    TPopupWindowEvent Pickers;     // the value pickers of fields that have one
    QStringList NoPicker;          // fields that take their values from their value list only
    // Said when the find button is pressed while no tree node is chosen.
    QString NodeMessage = QStringLiteral("必须选择一个房产项目(节点)");
    explicit operator bool() const { return !Caption.isEmpty(); }
};

// What one search gave: the condition (text with its values in it, and bound)
// and the caption line over the list.
struct TSearchResult {
    QString Condition;
    DrillSql BoundCondition;
    QString Caption;
};
inline const QString kSearchCaption = QStringLiteral("查找条件：");
// The dialog of a search part over `fields`, made once by the window.
TFindFormDialog *MakeSearchDialog(QObject *owner, const TSearchPart &search, TFieldsDataRef fields);
// Asks the search; nullopt when it was cancelled.
std::optional<TSearchResult> AskSearch(TFindFormDialog *dialog);
// The search cancelled at first show: the cancel condition and its caption.
TSearchResult CancelledSearch(const TSearchPart &search);

// The two statuses of a verified row, in the chooser's order: unverified, verified.
inline const QStringList kVerifyStatuses{QStringLiteral("未审核"), QStringLiteral("已审核")};

// Setting the current row's status.
struct TVerifyPart {
    QStringList Statuses;          // the chooser's statuses (empty: no verify step)
    // The stored status is read again by these key columns' values as read, and a
    // row another workstation changed is refused (empty: not read again).
    QStringList Keys;
    QString Table;                 // the table read (empty: the description's table)
    // The list's only write: the status and its verify stamp, by the key as read;
    // rows in the last status end editing.
    bool StatusOnly = false;
    // The status chooser: the status chosen other than `current`, nullopt for none
    // (unset: TSetStatusForm with Statuses).
    std::function<std::optional<QString>(QWidget *owner, const QString &current)> Chooser;
    explicit operator bool() const { return !Statuses.isEmpty(); }
};

// The verify step on `rows`' current row: the chooser, the stored status read
// again when keys are given, then the verify stamp and the chosen status. True
// when the status was written.
bool VerifyCurrentRow(QWidget *owner, TKQQuery *rows, const QString &table, const TVerifyPart &verify);
// The stored status of `rows`' current row by the key columns' values as read
// (a row being added: its key as typed).
QString StoredStatus(TKQQuery *rows, const QString &table, const QStringList &keys);

// A button under a list that opens another window on the current row.
struct TDrillDown {
    QString Button;                // its object name
    QString Caption;
    QString Kind;                  // the window kind opened
    QString EmptyMessage;          // said when the list has no rows (empty: the button does nothing then)
    bool Owned = true;             // opened with the window as its owner (false: a top window)
    bool WhileRegistered = false;  // enabled only while the kind is registered
    // Opens the kind on the current row, the button locked meanwhile; DrillWith
    // makes it from a typed request.
    std::function<void(const QString &kind, QWidget *owner, QAbstractButton *button)> Open;
};
// An opening by the request `build` makes for the current row; nullopt opens
// nothing (the builder said why).
template <class R>
std::function<void(const QString &, QWidget *, QAbstractButton *)> DrillWith(std::function<std::optional<R>()> build)
{
    return [build](const QString &kind, QWidget *owner, QAbstractButton *button) {
        if (const std::optional<R> r = build())
            OpenWindow(kind, owner, *r, {.LockedButton = button});
    };
}

// A uniqueness rule: a stored row holding the same values in `Columns` (empty:
// the table's primary key) is a duplicate, refused with `Message`. The statement
// and the key types come from the schema.
struct TUniqueRule {
    QStringList Columns;
    QString Message;
    bool CheckWhenVerifying = false;
    QString Focus;                 // the field focused on a duplicate (empty: the first column)
};

// A grid of a window, beside its list grid, whose per-user layout is stored: its
// object name and layout table (under the description's GridLayoutForm).
struct TGridLayout {
    QString Grid;
    QString Table;
};

// One printout of a window that has several: its item where the print button
// asks which, its base request and what the window adds to it.
struct TPrintout {
    QString Caption;
    PrintRequest Request;          // the base request
    bool Empty = false;            // an empty list goes to the print entry form too (its preview says so)
    std::function<bool()> Offered; // offered now (unset: always)
    // The window's own fields of the request (unset: completePrint); false prints nothing.
    std::function<bool(PrintRequest &)> Complete;
    std::function<void()> After;   // runs once the print entry form has closed
    // Shown instead of the request's list while no print entry form is registered,
    // once completed (unset: OpenPrintEntry's list).
    std::function<void()> Preview;
};

struct TWindowDescription {
    QString Name;                  // the window's object name (empty: the window names itself)
    QString Title;                 // its caption
    QString ProgramGroup;          // the rights: program group and program
    QString Program;
    QString Table;                 // the schema table written (empty: a window that writes nothing)
    QStringList Columns;           // columns written (empty: every column)
    QStringList ModifyColumns;     // columns an edit writes (empty: the same)
    TFieldsDataArray Fields;       // result columns: captions (audit columns: empty takes AuditCaption), widths, formats, searches, footers
    QString GridLayoutForm;        // the grids' stored per-user layouts: their form name,
    QString GridLayoutTable;       //   the list grid's layout table
    QList<TGridLayout> GridLayouts; //  and the window's other grids with theirs
    QList<TUniqueRule> Unique;
    TCheckDataArray Checks;        // further checks before a save
    TInsertDataArray Insert;       // automatic values of a new row
    QStringList EditableStatus;    // status rules on: rows in these statuses may change
    QList<TEditorData> Editors;    // in layout order, left to right, then down
    int Across = 1;                // editors side by side, each with its label
    QString AuditPrefix;           // the audit columns' read-only editors after the editors (empty: none)
    PrintRequest Print;            // what printing hands the print entry form (empty print key: the list report)
    bool PrintEmpty = false;       // an empty list goes to the print entry form too (its preview says so)
    // A window with several printouts names them instead of Print: the print
    // button offers those offered now, asking which under PrintChoice when more
    // than one is.
    QList<TPrintout> Printouts;
    QString PrintChoice = QStringLiteral("操作选择窗口");

    // List windows.
    TTreePart Tree;
    TSearchPart Search;
    TVerifyPart Verify;
    QList<TDrillDown> Drills;
};

// What a list window of a family is known by: its object name, caption and
// rights program, and the key its grid's stored layout and its single-table print
// templates go under, with the template designer's caption and the spreadsheet
// export's name.
struct TWindowKey {
    QString Name, Title, Program;
    QString Key, DesignCaption, ExportName;
};
// `d` as such a window: its names, the layout stored per user in `layoutTable`
// (none: no stored layout), the templates in `templateTable` (none: no printing)
// and the export with its serial column; an empty list goes to the print entry
// form too (its preview says so).
TWindowDescription KeyedDescription(const TWindowKey &key, const QString &layoutTable, const QString &templateTable,
                                    TWindowDescription d = {});

// The uniqueness check of a rule on a table.
TCheckData UniqueRuleCheck(const QString &table, const TUniqueRule &rule);

// Places label and editor pairs `across` to a row into `grid` from row `firstRow`
// (an editor's Span takes more places; a pair without a label shares the place of
// the pair before); returns the row after the last.
int LayOutEditors(QGridLayout *grid, const QList<QPair<QLabel *, QWidget *>> &pairs, const QList<int> &spans,
                  int across, int firstRow);

// The part of the bases that takes a description. A base hands its pieces
// (describeTarget); a window calls describe() once in its constructor, and
// overrides recordShown() for what follows the current row (titles, strips).
class TDescribedWindow {
public:
    virtual ~TDescribedWindow() = default;

    // Applies the description. Editors go into the grid of `editorPanel` (default:
    // the base's editor panel; the grid is made when the panel has no layout),
    // after any rows the window placed there first.
    void describe(const TWindowDescription &d, QWidget *editorPanel = nullptr);
    const TWindowDescription &description() const { return m_description; }
    // The field descriptors shared by the query, the grid and the search dialogs.
    TFieldsDataRef describedFields() const { return m_fields; }
    // The grid the editors were placed in.
    QGridLayout *editorGrid() const { return m_editorGrid; }
    // Whether the description prints: one of its printouts has a print key.
    bool describesPrint() const;
    // A printout's request, completed by the window (the printout's Complete, else
    // completePrint), then with the window's rows where it names no dataset, the
    // window's title, the visible columns and the user's rights where it names
    // none; empty when the window prints nothing. Without an argument: the first.
    PrintRequest describedPrint(const TPrintout &printout) const;
    PrintRequest describedPrint() const;
    // The printout offered now (the one, or the one chosen) through the print entry
    // form; while none is registered, its own preview or the list of its request.
    void printDescribed();
    // The verify step of the description on the window's query (VerifyCurrentRow).
    bool verifyDescribed();
    // The list grid of the window's query (list windows make it where they lay it
    // out), with the description's stored layout.
    TKQNDBGrid *makeListGrid(QWidget *parent, const QString &name);

    // Called when the window's current row changed, its rows were read again or
    // the window was shown.
    virtual void recordShown() {}
    // The window's own fields of a print (sums of its footer, a title of its
    // state); false prints nothing.
    virtual bool completePrint(PrintRequest &) { return true; }

protected:
    // The description's uniqueness rules, further checks, automatic values and status
    // rules on `rows` (those it gives; the rest of `rows` stays): the window's own
    // query, or the opener's rows a one-record window edits.
    void applyRowRules(TKQQuery *rows) const;

    struct Target {
        TKQForm *Form = nullptr;
        TKQQuery *Query = nullptr;     // the window's own query; none: it edits its opener's rows
        UpdateSql *Update = nullptr;
        DataSource *Source = nullptr;
        TKQNDBGrid *Grid = nullptr;
        QWidget *EditorPanel = nullptr;
        const TUserRights *Rights = nullptr;
        QAbstractButton *PrintButton = nullptr; // prints the description's print request when it has a print key
        QString *ComposeName = nullptr;         // the window's rights program group and program
        QString *ProgramName = nullptr;
    };
    virtual Target describeTarget() = 0;
    // The dataset whose rows recordShown() follows (the bases call it when it changes).
    void followRecords(Dataset *rows);

private:
    // The printouts of the description: its Printouts, else its one Print.
    QList<TPrintout> describedPrintouts() const;
    void storeGridLayout(TKQNDBGrid *grid, const QString &table) const;

    TWindowDescription m_description;
    TFieldsDataRef m_fields;
    QGridLayout *m_editorGrid = nullptr;
    QPointer<Dataset> m_followed;
    QList<QMetaObject::Connection> m_following;
};

} // namespace velmora
