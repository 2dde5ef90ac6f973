#pragma once
// The small dialog scripts the administration tests share, on the data-window fixture.
#include "DataWindowFixture.h"
#include "Database.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "PasswordHash.h"
#include "Prompt.h"
#include "SchemaUnit.h"
#include "TestSupport.h"

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>

namespace velmora::test {

inline void addAdminUser(const QString &db, const QString &id, const QString &name, const QString &password, bool admin)
{
    addUser(db, id, name, password, admin);
}

// The directory chooser answers with `dir` typed into its edit (empty: cancelled).
inline void chooseDirectory(const QString &dir)
{
    DialogRunner::push([dir](QDialog *d) {
        if (dir.isEmpty())
            return int(QDialog::Rejected);
        d->findChild<QLineEdit *>("Edit1")->setText(dir);
        QMetaObject::invokeMethod(d, "accept");
        return int(QDialog::Accepted);
    });
}

// A file dialog answers with `path`.
inline void chooseFile(const QString &path)
{
    DialogRunner::push([path](QDialog *d) {
        auto *f = qobject_cast<QFileDialog *>(d);
        if (!f || path.isEmpty())
            return int(QDialog::Rejected);
        f->selectFile(path);
        return int(QDialog::Accepted);
    });
}

} // namespace velmora::test
