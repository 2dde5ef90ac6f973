#pragma once
// Tree of coded records (regions, departments): one record (ID, name) per node,
// children read from the database level by level when a node is first expanded,
// a "temp" placeholder child marking a node whose children are not read yet.
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidget>
#include <QVariantList>
#include <functional>

class QStyleOptionViewItem;

namespace velmora {

// The record a node stands for.
struct TTreeData {
    QString ID;
    QString Name;
};

class TKQTreeView : public QTreeWidget {
    Q_OBJECT
public:
    // The form's own handlers; after HookEvents the tree's rules run first and then these.
    using ExpandingHandler = std::function<void(TKQTreeView *sender, QTreeWidgetItem *node, bool &allowExpansion)>;
    using ChangeHandler = std::function<void(TKQTreeView *sender, QTreeWidgetItem *node)>;
    using CustomDrawHandler =
        std::function<void(TKQTreeView *sender, QTreeWidgetItem *node, QStyleOptionViewItem &option)>;

    // Image indexes of the rules: closed node with children, expanded node, leaf.
    enum { ImageClosed = 0, ImageOpen = 1, ImageLeaf = 2 };

    explicit TKQTreeView(QWidget *parent = nullptr);
    ~TKQTreeView() override;

    QString RootID;
    QString RootName;
    QString DataBaseName;
    QColor SelectColor;           // background of the selected node
    bool SetColor = false;        // one-shot: the next selection change does not reach OnChange
    bool ImagesByLevel = false;   // every node's image is its level

    ExpandingHandler OnExpanding;
    ChangeHandler OnChange;
    CustomDrawHandler OnCustomDrawItem;

    // Puts the tree's own expanding, change and drawing rules in front of the form's handlers.
    void HookEvents();
    bool eventsHooked() const { return m_hooked; }

    // Level 0 lists a node's children (column 0 the ID, column 1 the name); level 1
    // counts a new node's children (above 0 gives it a placeholder). KeyKind: empty =
    // the parent ID is not used, "C" = compared as text, otherwise as a bare value;
    // level 1 KeyKind "A" gives every new node a placeholder. Empty SQL switches a level off.
    void SetLevel(int level, const QString &sql, const QString &orderBy, const QString &keyKind,
                  const QString &textSuffix, int codeLen);
    // Values bound to the level's own "?" marks, before the parent ID (SetLevel clears them).
    void SetLevelValues(int level, const QVariantList &values);

    void LoadTree();
    QTreeWidgetItem *LoadChildren(QTreeWidgetItem *parent);
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const QString &name, const QString &id);
    QTreeWidgetItem *AddPlaceholderChild(QTreeWidgetItem *node);
    bool DeleteNode(QTreeWidgetItem *node, bool force);
    void SetNodeTextByID(const QString &id, const QString &text);
    void SetNodeName(QTreeWidgetItem *node, const QString &name);
    QString GetNodeID(const QTreeWidgetItem *node) const;
    QString GetNodeName(const QTreeWidgetItem *node) const;
    QString GetTopNodeID(const QTreeWidgetItem *node) const;
    QString GetTopNodeName(const QTreeWidgetItem *node) const;
    bool ClearTree();

    QTreeWidgetItem *rootNode() const { return m_root; }
    QTreeWidgetItem *selectedNode() const { return m_selected; }
    static int nodeLevel(const QTreeWidgetItem *node);
    static bool isPlaceholder(const QTreeWidgetItem *node);
    bool hasRecord(const QTreeWidgetItem *node) const { return m_records.contains(node); }
    int recordCount() const { return int(m_records.size()); }

    // Images: the form's image list (defaults to the style's folder and file icons).
    void setImages(const QList<QIcon> &images);
    int imageIndex(const QTreeWidgetItem *node) const;
    void setImageIndex(QTreeWidgetItem *node, int index);

private:
    struct Level {
        QString sql, orderBy, keyKind, textSuffix;
        int codeLen = 0;
        QVariantList values;
    };
    void onItemExpanded(QTreeWidgetItem *item);
    void onCurrentChanged(QTreeWidgetItem *current);
    void doExpanding(QTreeWidgetItem *node, bool &allow);
    QTreeWidgetItem *addItem(QTreeWidgetItem *parent, const TTreeData &record, const QString &text);
    void freeRecords();
    void clearNodes();
    void deleteBranch(QTreeWidgetItem *node);
    void fixImage(QTreeWidgetItem *node);
    QString nodeText(const Level &lv, const QString &name) const;
    friend class TreeDrawDelegate;

    Level m_levels[2];
    QHash<const QTreeWidgetItem *, TTreeData> m_records;
    QTreeWidgetItem *m_root = nullptr;
    QTreeWidgetItem *m_selected = nullptr;
    QList<QIcon> m_images;
    bool m_hooked = false;
};

} // namespace velmora
