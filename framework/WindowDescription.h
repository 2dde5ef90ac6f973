#pragma once
// What a data window says about itself, once: its table, its result columns with
// their formats, its checks and automatic values, its editors and how many stand
// across, and what it prints. The list, pop-up and one-record bases take it
// through describe(); the rest follows from it and from the schema: the update
// statements, the audit stamps and audit editors, byte limits, uniqueness
// statements, editors with their labels, button editors and their keys, the
// grid's stored layout, the editor focused on add and edit, and the print request.
#include "EditorFactory.h"
#include "FieldsData.h"
#include "WindowRequests.h"

#include <QPointer>
#include <QStringList>

class QAbstractButton;
class QGridLayout;

namespace velmora {

class DataSource;
class Dataset;
class TKQForm;
class TKQNDBGrid;
class TKQQuery;
class UpdateSql;

// A uniqueness rule: a stored row holding the same values in `Columns` (empty:
// the table's primary key) is a duplicate, refused with `Message`. The statement
// and the key types come from the schema.
struct TUniqueRule {
    QStringList Columns;
    QString Message;
    bool CheckWhenVerifying = false;
    QString Focus;                 // the field focused on a duplicate (empty: the first column)
};

struct TWindowDescription {
    QString Table;                 // the schema table written (empty: a window that writes nothing)
    QStringList Columns;           // columns written (empty: every column)
    QStringList ModifyColumns;     // columns an edit writes (empty: the same)
    TFieldsDataArray Fields;       // result columns: captions (audit columns: empty takes AuditCaption), widths, formats, searches, footers
    QString GridLayoutForm;        // the grid's stored per-user layout: its form name
    QString GridLayoutTable;       //   and its layout table
    QList<TUniqueRule> Unique;
    TCheckDataArray Checks;        // further checks before a save
    TInsertDataArray Insert;       // automatic values of a new row
    QStringList EditableStatus;    // status rules on: rows in these statuses may change
    QList<TEditorData> Editors;    // in layout order, left to right, then down
    int Across = 1;                // editors side by side, each with its label
    QString AuditPrefix;           // the audit columns' read-only editors after the editors (empty: none)
    PrintRequest Print;            // what printing hands the print entry form (empty print key: the list report)
};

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
    // The print request of the description, completed with the printed rows and
    // the user's rights; printed through the print entry form.
    PrintRequest describedPrint() const;
    void printDescribed();
    // The list grid of the window's query (list windows make it where they lay it
    // out), with the description's stored layout.
    TKQNDBGrid *makeListGrid(QWidget *parent, const QString &name);

    // Called when the window's current row changed, its rows were read again or
    // the window was shown.
    virtual void recordShown() {}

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
    };
    virtual Target describeTarget() = 0;
    // The dataset whose rows recordShown() follows (the bases call it when it changes).
    void followRecords(Dataset *rows);
    void applyGridLayout(TKQNDBGrid *grid) const;

private:
    TWindowDescription m_description;
    TFieldsDataRef m_fields;
    QGridLayout *m_editorGrid = nullptr;
    QPointer<Dataset> m_followed;
    QList<QMetaObject::Connection> m_following;
};

} // namespace velmora
