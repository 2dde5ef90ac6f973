#pragma once
// Deleting a room or a region of the register with the rows that hang on it.
// The business tables have no foreign keys, so the dependent rows are deleted
// here, inside one transaction with the room or region itself.
#include <QString>

class QTreeWidgetItem;

namespace velmora {

class TKQTreeView;

// The room's dependent rows, run from the room query's before-delete, inside the
// transaction of the room's delete. Refuses (shows the reason, throws AbortError)
// a room completed meanwhile by another user or one with receipts; a failed
// delete of the money, seller, facility or reminder rows shows its message and
// throws AbortError, so the transaction undoes everything. A failed picture or
// document delete is shown and the room's delete goes on.
void DeleteRoomDependents(const QString &db, const QString &roomId);
// The deletes of DeleteRoomDependents without its refusals. `quiet`: any failed
// delete, attachments included, throws AbortError without a message.
void DeleteRoomRows(const QString &db, const QString &roomId, bool quiet);

// Deletes the region of `node` after its checks and the user's confirmation: its
// room models, documents, pictures, description and reminders go with it, all in
// one transaction. On success the node leaves the tree and true is returned.
bool DeleteRegionNode(const QString &db, TKQTreeView *tree, QTreeWidgetItem *node, bool mayVerify);

} // namespace velmora
