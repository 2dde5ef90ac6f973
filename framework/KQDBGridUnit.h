#pragma once
// The kit's plain bound grid: memo cells shortened with "...", picture cells
// stretched over the cell, a click on either opening the "Memofield" window with the
// whole text or picture, focus colours, and a per-cell hook for the window's colours.
#include "DataSource.h"
#include "GridCanvas.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QTableView>
#include <functional>

namespace velmora {

class DataSource;
class Dataset;
class DatasetTableModel;
class DBImage;
class DBMemo;
class Field;

// The stay-on-top window that shows one memo or picture of the grid's current record.
class TFormMemo : public QDialog {
    Q_OBJECT
public:
    explicit TFormMemo(QWidget *parent = nullptr);
    DBMemo *DBMemo1 = nullptr;
    DBImage *DBImage1 = nullptr;

    // The one window of the program, created on first use.
    static TFormMemo *instance(bool create = true);
};

class TKQDBGrid : public QTableView {
    Q_OBJECT
public:
    using TApplyCellAttrEvent =
        std::function<void(TKQDBGrid *sender, Field *field, TCellCanvas &canvas, const TGridDrawState &state)>;

    explicit TKQDBGrid(QWidget *parent = nullptr);
    ~TKQDBGrid() override;

    void setDataSource(DataSource *src);
    DataSource *dataSource() const { return m_source; }
    Dataset *dataset() const;
    DatasetTableModel *tableModel() const { return m_model; }
    Field *fieldOfColumn(int column) const;

    bool MemoEditable = true;   // the popup memo accepts input
    QColor ColorOnFocus = QColor(Qt::black);
    bool FocusColorChange = false;
    TApplyCellAttrEvent OnApplyCellAttr;
    bool LaidOut = false;

    // A click on a cell of the column: memo and picture fields open the popup window.
    void CellClick(const QModelIndex &index);
    // Memo text as a cell shows it: shortened by at least one character to fit, then "...".
    static QString shortenedMemo(const QString &text, const QFontMetrics &fm, int cellWidth);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    friend class DBGridDelegate;
    void onDataChange(Field *f);

    QPointer<DataSource> m_source;
    DatasetTableModel *m_model = nullptr;
    QMetaObject::Connection m_linkConn;
    QColor m_keptColor;
    int m_popupMarker = 0;   // 0 until the popup was first shown, then -1
};

} // namespace velmora
