/*
 * Fills a tree step by step from two SQL statements. LoadTree creates the root through addItem,
 * which stores the record and, by the level 1 rules, hangs a placeholder under the new node. Once
 * HookEvents was called, expanding a node leads to LoadChildren, which replaces the placeholder
 * with the rows of the level 0 query, each again passing through addItem. Records are kept in a
 * hash keyed by node pointer, so a node and its entry must go together. The levels and
 * DataBaseName have to be set before LoadTree, since the root is counted there.
 */
#include "KQTreeViewUnit.h"

#include "ColorCodec.h"
#include "KQFun.h"
#include "StandardIcons.h"

#include <QApplication>
#include <QPainter>
#include <QSqlQuery>
#include <QStyle>
#include <QStyledItemDelegate>

namespace velmora {

namespace {

const QString kPlaceholder = QStringLiteral("temp");
const QColor kDefaultSelectColor(bgrColor(0x00C08000));
constexpr int kImageRole = Qt::UserRole + 1;

// The parent's ID as the statement compares it: text for "C", else a number when
// it reads as one. The ID is bound, never pasted into the statement.
QVariant keyValue(const QString &keyKind, const QString &id)
{
    if (keyKind.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
        return id;
    bool ok = false;
    // With a kind other than "C" the ID "007" is bound as the number 7, while "A07" does not read
    // as a number and is bound as text. With "C" it stays "007".
    const qlonglong n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(id);
}

} // namespace

// Selected nodes in the tree's own colour, then the form's drawing handler.
class TreeDrawDelegate : public QStyledItemDelegate {
public:
    explicit TreeDrawDelegate(TKQTreeView *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        QTreeWidgetItem *item = m_tree->itemFromIndex(index);
        // Before HookEvents the selection keeps the colours of the widget's palette.
        if (m_tree->m_hooked && (opt.state & QStyle::State_Selected)) {
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                opt.palette.setColor(group, QPalette::Highlight, m_tree->SelectColor);
                opt.palette.setColor(group, QPalette::HighlightedText, Qt::white);
            }
        }
        // Runs after the selection colours are set and gets the option by reference, so the
        // handler can still replace them before the base class paints.
        if (m_tree->OnCustomDrawItem && item)
            m_tree->OnCustomDrawItem(m_tree, item, opt);
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    TKQTreeView *m_tree;
};

TKQTreeView::TKQTreeView(QWidget *parent) : QTreeWidget(parent), SelectColor(kDefaultSelectColor)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setItemDelegate(new TreeDrawDelegate(this));
    m_images = {StandardIcon(QStyle::SP_DirClosedIcon), StandardIcon(QStyle::SP_DirOpenIcon),
                StandardIcon(QStyle::SP_FileIcon)};
    connect(this, &QTreeWidget::itemExpanded, this, &TKQTreeView::onItemExpanded);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { onCurrentChanged(current); });
}

TKQTreeView::~TKQTreeView()
{
    m_hooked = false;
    // Clearing would otherwise emit selection changes and call the form's handlers while the tree
    // is being destroyed.
    blockSignals(true);
    clear();
    freeRecords();
}

void TKQTreeView::HookEvents()
{
    m_hooked = true;
}

void TKQTreeView::SetLevel(int level, const QString &sql, const QString &orderBy, const QString &keyKind,
                           const QString &textSuffix, int codeLen)
{
    if (level < 0 || level > 1)
        return;
    m_levels[level] = Level{sql, orderBy, keyKind, textSuffix, codeLen, {}};
}

void TKQTreeView::SetLevelValues(int level, const QVariantList &values)
{
    if (level >= 0 && level <= 1)
        m_levels[level].values = values;
}

// Counts the ancestors: a top node is level 0, its children level 1. Null also gives 0.
int TKQTreeView::nodeLevel(const QTreeWidgetItem *node)
{
    int level = 0;
    for (const QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

bool TKQTreeView::isPlaceholder(const QTreeWidgetItem *node)
{
    return node && node->text(0) == kPlaceholder;
}

void TKQTreeView::setImages(const QList<QIcon> &images)
{
    m_images = images;
    QTreeWidgetItemIterator it(this);
    // Rewrites each node's stored index only to fetch its icon from the new list; an index outside
    // the list leaves the node without an icon.
    for (; *it; ++it)
        setImageIndex(*it, imageIndex(*it));
}

int TKQTreeView::imageIndex(const QTreeWidgetItem *node) const
{
    if (!node)
        return -1;
    const QVariant v = node->data(0, kImageRole);
    return v.isValid() ? v.toInt() : -1;
}

void TKQTreeView::setImageIndex(QTreeWidgetItem *node, int index)
{
    if (!node)
        return;
    node->setData(0, kImageRole, index);
    node->setIcon(0, index >= 0 && index < m_images.size() ? m_images.at(index) : QIcon());
}

void TKQTreeView::fixImage(QTreeWidgetItem *node)
{
    if (!node)
        return;
    if (ImagesByLevel)
        setImageIndex(node, nodeLevel(node));
    else
        setImageIndex(node, node->childCount() == 0 ? ImageLeaf : ImageClosed);
}

QString TKQTreeView::nodeText(const Level &lv, const QString &name) const
{
    QString text = name;
    // Pads with zeros or cuts from the left: with codeLen 3 the name "7" becomes "007" and "1234"
    // becomes "234". Only the shown text changes, the record keeps the name as read.
    if (lv.codeLen != 0)
        text = (QStringLiteral("000000000") + name).right(lv.codeLen);
    return text + lv.textSuffix;
}

QTreeWidgetItem *TKQTreeView::addItem(QTreeWidgetItem *parent, const TTreeData &record, const QString &text)
{
    auto *node = new QTreeWidgetItem(QStringList{text});
    m_records.insert(node, record);
    if (parent) {
        parent->addChild(node);
        // The first child opens its parent. If that was closed, itemExpanded fires and
        // LoadChildren runs for the parent, but returns at once because the child is no
        // placeholder.
        if (parent->childCount() == 1)
            parent->setExpanded(true);
    } else {
        addTopLevelItem(node);
    }
    // Below a parent without a record the new node gets neither a placeholder nor a child count.
    if (parent && !m_records.contains(parent))
        return node;

    const Level &count = m_levels[1];
    if (count.keyKind.toUpper() == QLatin1String("A"))
        node->addChild(new QTreeWidgetItem(QStringList{kPlaceholder}));
    if (!count.sql.isEmpty() && !DataBaseName.isEmpty()) {
        QString sql = count.sql;
        QVariantList params = count.values;
        if (!count.keyKind.isEmpty()) {
            // The mark for the node's ID is appended, so the statement must end right where the
            // value belongs: "... where P=" becomes "... where P=? " followed by orderBy. The ID
            // is bound last, after the level's own values.
            sql += QStringLiteral("? ") + count.orderBy;
            params << keyValue(count.keyKind, record.ID);
        }
        if (GetSQLValueFloat(DataBaseName, sql, params) > Decimal())
            node->addChild(new QTreeWidgetItem(QStringList{kPlaceholder}));
    }
    return node;
}

QTreeWidgetItem *TKQTreeView::LoadChildren(QTreeWidgetItem *parent)
{
    if (parent) {
        // Only a node showing nothing but its placeholder (two, when both the "A"
        // rule and the count gave one) reads its children.
        if (parent->childCount() == 0)
            return nullptr;
        for (int i = 0; i < parent->childCount(); ++i)
            if (!isPlaceholder(parent->child(i)))
                return nullptr;
        // Placeholders have no record, so deleting them leaves nothing behind in m_records. If no
        // rows follow, the node stays childless and later expansions read nothing.
        while (parent->childCount() > 0)
            delete parent->takeChild(0);
    }
    const Level &lv = m_levels[0];
    if (lv.sql.isEmpty())
        return nullptr;
    QString sql = lv.sql;
    QVariantList params = lv.values;
    if (!lv.keyKind.isEmpty()) {
        // A null parent can be loaded only when keyKind is empty; the rows then become top nodes.
        if (!parent || !m_records.contains(parent)) {
            ShowPromptMsgFor(nullptr, QStringLiteral("节点空"));
            return nullptr;
        }
        sql += QStringLiteral("? ") + lv.orderBy;
        params << keyValue(lv.keyKind, m_records.value(parent).ID);
    } else {
        sql += QLatin1Char(' ') + lv.orderBy;
    }
    if (DataBaseName.isEmpty())
        return nullptr;

    std::unique_ptr<QSqlQuery> q = OpenSQLQuery(DataBaseName, sql, params);
    QTreeWidgetItem *last = nullptr;
    while (q->next()) {
        TTreeData rec{q->value(0).toString(), q->value(1).toString()};
        QTreeWidgetItem *node = addItem(parent, rec, nodeText(lv, rec.Name));
        last = node;
        if (parent)
            setImageIndex(parent, ImagesByLevel ? nodeLevel(parent) : ImageClosed);
        if (ImagesByLevel)
            setImageIndex(node, nodeLevel(node));
        else
            setImageIndex(node, node->childCount() == 0 ? ImageLeaf : ImageClosed);
    }
    // The node added last, or nullptr when the query gave no rows.
    return last;
}

QTreeWidgetItem *TKQTreeView::AddNode(QTreeWidgetItem *parent, const QString &name, const QString &id)
{
    QTreeWidgetItem *node = addItem(parent, TTreeData{id, name}, name);
    if (ImagesByLevel)
        setImageIndex(node, nodeLevel(node));
    else
        setImageIndex(node, node->childCount() == 0 ? ImageLeaf : ImageClosed);
    return node;
}

QTreeWidgetItem *TKQTreeView::AddPlaceholderChild(QTreeWidgetItem *node)
{
    if (!node)
        return nullptr;
    if (node->childCount() > 0)
        node->setExpanded(true);
    auto *placeholder = new QTreeWidgetItem(QStringList{kPlaceholder});
    node->addChild(placeholder);
    // A node whose only child is the placeholder shows closed, and reads its children when opened.
    if (node->childCount() == 1)
        node->setExpanded(false);
    return placeholder;
}

void TKQTreeView::onItemExpanded(QTreeWidgetItem *item)
{
    // The signal arrives when the node is already open, so a refusal is carried out by closing it
    // again.
    bool allow = true;
    if (m_hooked) {
        doExpanding(item, allow);
    } else if (OnExpanding) {
        OnExpanding(this, item, allow);
    }
    if (!allow)
        item->setExpanded(false);
}

void TKQTreeView::doExpanding(QTreeWidgetItem *node, bool &allow)
{
    // The form is asked only while the first child is still a placeholder; later expansions of a
    // loaded node pass without it.
    if (node->childCount() > 0 && isPlaceholder(node->child(0)) && OnExpanding)
        OnExpanding(this, node, allow);
    LoadChildren(node);
    // Must follow LoadChildren, which gives the parent the closed image for each row it adds.
    setImageIndex(node, ImagesByLevel ? nodeLevel(node) : ImageOpen);
}

void TKQTreeView::onCurrentChanged(QTreeWidgetItem *current)
{
    if (!m_hooked) {
        if (OnChange)
            OnChange(this, current);
        return;
    }
    // The selection is recorded even when SetColor keeps the change from OnChange. Without
    // HookEvents neither m_selected nor SetColor is touched.
    m_selected = current;
    if (SetColor) {
        SetColor = false;
        return;
    }
    if (OnChange)
        OnChange(this, current);
}

void TKQTreeView::deleteBranch(QTreeWidgetItem *node)
{
    // Deleting the node alone would free its children too, but leave their pointers as keys in
    // m_records; so the branch is taken apart from the leaves up.
    while (node->childCount() > 0)
        deleteBranch(node->child(node->childCount() - 1));
    m_records.remove(node);
    if (node == m_root)
        m_root = nullptr;
    // Cleared before the delete, because removing the current node can make another one current
    // and set m_selected anew.
    if (node == m_selected)
        m_selected = nullptr;
    delete node;
}

bool TKQTreeView::DeleteNode(QTreeWidgetItem *node, bool force)
{
    if (!node)
        return false;
    if (node->childCount() > 0 && !force) {
        ShowPromptMsgFor(nullptr, QStringLiteral("请先删除该节点的子节点"));
        return false;
    }
    deleteBranch(node);
    // The node that is current now may have lost its last child and need the leaf image; fixImage
    // ignores null.
    fixImage(currentItem());
    return true;
}

void TKQTreeView::SetNodeTextByID(const QString &id, const QString &text)
{
    // Goes through all records, so several nodes with the same ID all get the text. The stored
    // Name stays as it was; SetNodeName does the reverse and changes only the record.
    for (auto it = m_records.constBegin(); it != m_records.constEnd(); ++it) {
        if (it.value().ID == id)
            const_cast<QTreeWidgetItem *>(it.key())->setText(0, text);
    }
}

void TKQTreeView::SetNodeName(QTreeWidgetItem *node, const QString &name)
{
    auto it = m_records.find(node);
    if (it != m_records.end())
        it->Name = name;
}

QString TKQTreeView::GetNodeID(const QTreeWidgetItem *node) const
{
    // A node without a record, such as a placeholder, gives an empty string.
    return node ? m_records.value(node).ID : QString();
}

QString TKQTreeView::GetNodeName(const QTreeWidgetItem *node) const
{
    return node ? m_records.value(node).Name : QString();
}

QString TKQTreeView::GetTopNodeID(const QTreeWidgetItem *node) const
{
    // Climbs to the ancestor directly below the root: from level 3 over 2 to 1. A node at level 0
    // or 1 answers for itself.
    while (node && nodeLevel(node) >= 2)
        node = node->parent();
    return GetNodeID(node);
}

QString TKQTreeView::GetTopNodeName(const QTreeWidgetItem *node) const
{
    while (node && nodeLevel(node) >= 2)
        node = node->parent();
    return GetNodeName(node);
}

void TKQTreeView::freeRecords()
{
    m_records.clear();
}

void TKQTreeView::clearNodes()
{
    // Emptying the tree is no selection by the user: the form hears nothing of it.
    const bool wasBlocked = blockSignals(true);
    clear();
    // Puts back the earlier state instead of unblocking, so a block set by the caller survives.
    blockSignals(wasBlocked);
    freeRecords();
    m_selected = nullptr;
    m_root = nullptr;
}

void TKQTreeView::LoadTree()
{
    // Each load returns to the default colour, so a colour of the form's own has to be set after
    // LoadTree.
    SelectColor = kDefaultSelectColor;
    // Checked before anything is cleared: a refused call leaves the old tree standing.
    if (RootID.isEmpty() || RootName.isEmpty()) {
        ShowPromptMsgFor(nullptr, QStringLiteral("没有节点ID或没有节点名称，不能建立节点"));
        return;
    }
    clearNodes();
    QTreeWidgetItem *root = addItem(nullptr, TTreeData{RootID, RootName}, RootName);
    m_root = root;
    // The image comes before the expansion, since in hooked mode opening the root reads its
    // children and sets the open image.
    setImageIndex(root, ImagesByLevel ? 0 : ImageClosed);
    root->setExpanded(true);
}

bool TKQTreeView::ClearTree()
{
    try {
        clearNodes();
        return true;
    } catch (...) {
        ShowPromptMsgFor(nullptr, QStringLiteral("节点数据清除过程发生错误"));
        return false;
    }
}

} // namespace velmora
