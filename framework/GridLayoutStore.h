#pragma once
// Per-user column widths and positions of one list grid, as kept in a layout table
// (USE_ID, FORM_NAME, DBGRID_NAME, FIELD_NAME, FIELD_WIDTH, FIELD_ORDER).
// Widths are pixels; Round(pixels x 0.16) gives characters (6.25 pixels a character).
#include <QString>
#include <vector>

namespace velmora {

// Pixels to the characters of the field descriptors and back.
int layoutUnits(int pixels);
int layoutPixels(int characters);

class GridLayoutStore {
public:
    // One column: its current width and position, and the row read from the table
    // (empty stored entries when it has no row yet). Numbers are kept as text.
    struct Entry {
        QString width;
        QString name;
        QString order;
        QString storedWidth;
        QString storedName;
        QString storedOrder;
    };
    // A column as the grid shows it, for tracking.
    struct Column {
        QString fieldName;
        int width = 0;
        int index = 0;
    };

    QString FormName;      // empty switches the per-user layout off
    QString UserID;
    QString DataBaseName;
    QString TableName;
    QString GridName;      // DBGRID_NAME
    bool SaveOrder = false;
    bool NoSaveLayout = false;

    bool loaded() const { return !m_entries.empty(); }
    const std::vector<Entry> &entries() const { return m_entries; }
    std::vector<Entry> &entries() { return m_entries; }
    const Entry *find(const QString &fieldName) const;
    void drop() { m_entries.clear(); }

    // Reads the user's rows when the lists are empty and a form name is set; rows in
    // field-name order, or by position (`byOrder`, with SaveOrder); at most
    // `maxRows` rows when it is not negative. Errors pass on.
    void load(bool byOrder = false, int maxRows = -1);
    // Puts the entries in the order of their stored positions (stable).
    void sortByStoredOrder();

    // Width changes: listed columns take a width that differs by 2 characters or
    // more, or any width under 11 characters; unlisted columns are appended.
    void trackWidths(const std::vector<Column> &columns);
    // A column moved (with SaveOrder): every listed column takes its index.
    void trackMoves(const std::vector<Column> &columns);

    // Writes changed widths and positions; failing statements are passed over. The
    // lists are dropped afterwards.
    void save();
    // Deletes this user's row of a field ("隐藏字段删除过程发生错误" on failure).
    bool deleteRow(const QString &fieldName);
    // This user's layout back to the default, after asking.
    void restoreDefault();
    // Every user's layout of this grid back to the default, without asking.
    bool restoreDefaultAll();

private:
    void append(const Column &c);
    std::vector<Entry> m_entries;
};

} // namespace velmora
