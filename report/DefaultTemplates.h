#pragma once
// The default report templates a new database receives: the catalogue rows, the
// layout of each template file (made on the template model by tools/maketemplates
// and installed beside the program), and their storing by the first-run setup.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace velmora {

struct DefaultTemplate {
    QString PrintId;
    QString PrintIndex;
    QString PrintName;
    QString PrintType;
    QString TemplateTable;
    QString FileName;
};

// The catalogue rows, in the order they are stored: at least one for every print key.
const QList<DefaultTemplate> &DefaultTemplates();

// A print key the program prints under, with the template table its windows
// read and the kind of template a new one is (1 single table, 2 master-detail).
struct PrintKey {
    QString PrintIndex;
    QString TemplateTable;
    int TemplateKind = 1;
};
// Every print key of the program.
const QList<PrintKey> &PrintKeys();
// The distinct template files the rows name, in order of first use.
QStringList DefaultTemplateFiles();
// The template stream of one file; empty for a name no row uses. Made on the
// template model alone (no widget, no GUI application); the bytes do not
// depend on the machine's fonts, screen or printer.
QByteArray BuildDefaultTemplate(const QString &fileName);
// Writes every file into `folder`; the names that could not be written.
QStringList WriteDefaultTemplates(const QString &folder);

// The folder the program's template files are installed in: templates/ beside the
// program, or the folder VELMORA_TEMPLATE_DIR names.
QString DefaultTemplateFolder();

struct DefaultTemplateOutcome {
    int Stored = 0;
    QStringList Failed; // "file: why", one per row not stored
};
// Stores each row with its file's bytes from `folder`, one transaction per row;
// a missing, unreadable or unsound file, or a refused row, is named and the rest
// are stored. `progress` (may be empty) runs before each row with its index.
DefaultTemplateOutcome StoreDefaultTemplates(const QString &db, const QString &folder,
                                             const std::function<void(int)> &progress = {});

} // namespace velmora
