#pragma once
// The list grid of the list windows: a read-only table over a dataset with the
// captions, visibility and footers of the window's field descriptors, a hook that
// lets the window colour single cells, and each user's column widths and order kept
// in a layout table.
#include "FieldsData.h"
#include "GridCanvas.h"
#include "GridLayoutStore.h"

#include "DataSource.h"
#include "Database.h"
#include "Decimal.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <memory>

namespace velmora {

class DataSource;
class Dataset;
class DatasetTableModel;
class Field;
class TKQGridFooter;

class TKQNDBGrid : public QTableView {
    Q_OBJECT
public:
    using TApplyCellAttrEvent =
        std::function<void(TKQNDBGrid *sender, Field *field, TCellCanvas &canvas, const TGridDrawState &state)>;

    enum class FooterKind { None, Sum, Count, Text };

    explicit TKQNDBGrid(QWidget *parent = nullptr);
    ~TKQNDBGrid() override;

    void setDataSource(DataSource *src);
    DataSource *dataSource() const;
    Dataset *dataset() const;
    DatasetTableModel *tableModel() const { return m_model; }

    // Published properties.
    TApplyCellAttrEvent OnApplyCellAttr;
    QColor ColorOnFocus;
    bool SetColWidthChange = false;   // width and position tracking is on
    bool FocusColorChange = false;

    // Set by the owning window before the query opens.
    TFieldsDataRef FieldsData;        // shared with the window's query and search dialog
    QString FormName;                 // empty switches the per-user layout off
    QString UserID;
    QString DataBaseName = QString::fromLatin1(kMainDatabaseName);
    QString TableName;
    bool SaveOrder = false;
    bool NoSaveLayout = false;
    bool LaidOut = false;

    void SetFieldsData(TFieldsDataRef fields);
    // A query opening into the grid, ended by its layout (ApplyLayout): meanwhile the
    // resets of its rows leave the column geometry to that layout, and a stored layout
    // found empty is not read again. At the end what is still owed is applied.
    void beginOpen();
    void endOpen();
    // The logged-in user's layout of this grid, stored under `formName` in `tableName`.
    void StoreLayoutUnder(const QString &formName, const QString &tableName);
    // Lays the columns out from the descriptors and the stored layout (once per open).
    void ApplyLayout();
    // Reads this user's stored rows into the cached lists when they are empty.
    void LoadLayout();
    // Before the query opens: the stored widths and visibility become the
    // descriptors' (a column narrowed to under 2 characters is hidden and its row
    // deleted, unless its footer counts or sums); descriptors without a stored row
    // are hidden once the user has any.
    void ApplyStoredLayout();
    // The same rules on any layout, descriptors and (possibly closed) dataset.
    static void ApplyStoredLayoutRules(GridLayoutStore &layout, TFieldsDataArray &fields, Dataset *ds,
                                       const std::function<void(const QString &)> &deleteRow);
    void DeleteLayoutRow(const QString &fieldName);
    void SaveLayout();
    void RestoreDefaultLayout();
    void RestoreDefaultLayoutAll();
    const GridLayoutStore &layout() const { return m_layout; }

    // Footers. The sum list off: footer values are not recomputed until it is on again.
    bool sumListActive() const { return m_sumListActive; }
    void setSumListActive(bool on);
    // The footer values are out of date (the dataset's changes say so themselves).
    void RecalcFooters();
    bool hasFooters() const;
    FooterKind footerKind(const QString &fieldName) const;
    // The footer text of the column bound to the field ('' when none, or fewer than two columns).
    QString FooterText(const QString &fieldName) const;
    // The footer sum as a number (zero when the column has no sum footer).
    Decimal FooterSum(const QString &fieldName) const;
    // How many times the footer values were computed (reading it brings them up to date).
    int footerRecalcCount() const;

    // Model column of a field, -1 when not shown.
    int columnOfField(const QString &fieldName) const;
    Field *fieldOfColumn(int column) const;
    // Pixels of a descriptor width in characters (6.25 pixels a character).
    static int pixelsOfChars(int chars);

    TKQGridFooter *footerWidget() const { return m_footer; }

protected:
    // Enter on a row opens it as a double click does.
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void updateGeometries() override;

private:
    struct FooterRule {
        FooterKind kind = FooterKind::None;
        QString sumField;
        QString format;
        QString text;
        bool right = false;
    };
    struct ColumnRule {
        bool hidden = false;
        bool zeroWidth = false;
    };
    friend class TKQGridFooter;
    friend class NDBGridDelegate;

    void syncLayoutKey();
    void onModelReset();
    void applyColumnGeometry();
    // Pixels the column needs for its caption, the values of the first screen and its footer.
    int fitWidth(int column) const;
    int cellTextWidth(const QString &text) const;
    // Widths of texts in one font, measured once: a layout fits the first screen more
    // than once in one open, and the same values recur down a column.
    struct TextWidths {
        QHash<QString, int> widths;
        QFont font;
        int of(const QFont &f, const QString &text);
    };
    // After a layout: columns whose total would be cut widen to it.
    void widenForTotals();
    void onSectionResized(int logical, int newSize);
    void onSectionMoved();
    std::vector<GridLayoutStore::Column> trackedColumns() const;
    void orderFieldsByLayout();
    void updateFooterPlacement();
    QString footerTextOfColumn(int column) const;
    void ensureFooters() const;

    QPointer<DataSource> m_source;
    DatasetTableModel *m_model = nullptr;
    TKQGridFooter *m_footer = nullptr;
    GridLayoutStore m_layout;
    QHash<QString, FooterRule> m_footers;   // by field name
    QHash<QString, ColumnRule> m_rules;     // by field name
    QHash<QString, int> m_liveWidths;       // widths the user gave since the last layout
    QStringList m_liveOrder;                // column order the user gave since the last layout
    mutable QHash<QString, QString> m_footerTexts;  // by field name, recomputed once per change
    mutable TextWidths m_cellWidths;    // in the grid's font
    mutable TextWidths m_captionWidths; // in the header's
    mutable QHash<QString, Decimal> m_footerSums;
    mutable bool m_footersDirty = true;
    bool m_sumListActive = true;
    bool m_inLayout = false;
    bool m_settingGeometry = false;
    int m_opening = 0;             // beginOpen without its endOpen
    bool m_geometryOwed = false;   // a reset during the open left the geometry to its end
    bool m_storedLayoutEmpty = false; // read during the open and found empty
    mutable int m_recalcCount = 0;
    QColor m_keptColor;
};

// The grid's column header. What a caption needs is measured once for each caption:
// Qt measures every section again after each resize, to find the header's height.
class TKQGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TKQGridHeader(QWidget *parent);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    // The sizes of captions in one font and style, with or without the sort mark, shared
    // by every grid's header: a window opened again measures nothing again.
    struct CaptionSizes {
        QFont font;
        QPointer<const QStyle> style;
        bool sortShown = false;
        QHash<QString, QSize> sizes; // by caption
    };
    static std::shared_ptr<CaptionSizes> captionSizesFor(const QFont &font, const QStyle *style, bool sortShown);
    mutable std::shared_ptr<CaptionSizes> m_sizes;
};

// The footer row under the grid's cells, aligned with its columns.
class TKQGridFooter : public QWidget {
    Q_OBJECT
public:
    explicit TKQGridFooter(TKQNDBGrid *grid);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    TKQNDBGrid *m_grid;
};

} // namespace velmora
