#pragma once
// Steps the register's tests share: a region row, the answer of the next choice
// dialog, the node picked in the next region tree picker and the status taken in
// the next status chooser.
#include "DataWindowFixture.h"
#include "KQTreeViewUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "SelectItemUnit.h"
#include "SelectRoomStatusFormUnit.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItemIterator>

namespace velmora::test {

using registerRows::addRegion;

// The next region tree picker takes the node of that name, then OK.
inline void pickRegion(const QString &name)
{
    DialogRunner::push([name](QDialog *d) {
        showWindow(d);
        auto *tree = d->findChild<TKQTreeView *>("TreeView1");
        openAllBranches(tree);
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (tree->GetNodeName(*it) == name)
                tree->setCurrentItem(*it);
        QTest::mouseClick(d->findChild<QAbstractButton *>("button_Ok"), Qt::LeftButton);
        return d->result();
    });
}

// The next status chooser takes the status of that id with a double click on its
// row; an empty id closes it.
inline void chooseRoomStatus(const QString &id)
{
    DialogRunner::push([id](QDialog *d) {
        auto *f = qobject_cast<TSelectRoomStatusForm *>(d);
        if (!f || id.isEmpty())
            return int(QDialog::Rejected);
        for (int row = 0; row < f->DBGrid1->model()->rowCount(); ++row) {
            clickRow(f, "DBGrid1", row);
            if (f->Query->fieldByName("ROOM_STATUS_ID")->asString().trimmed() != id)
                continue;
            QTest::mouseDClick(f->DBGrid1->viewport(), Qt::LeftButton, {},
                               f->DBGrid1->visualRect(f->DBGrid1->model()->index(row, 0)).center());
            return f->result();
        }
        return int(QDialog::Rejected);
    });
}

} // namespace velmora::test
