// Writes the default report templates into the folder given (the checked-in
// copies live in report/templates): velmora_maketemplates report/templates
#include "DefaultTemplates.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: velmora_maketemplates FOLDER\n";
        return 2;
    }
    const QStringList failed = velmora::WriteDefaultTemplates(QString::fromLocal8Bit(argv[1]));
    for (const QString &f : failed)
        err << "not written: " << f << '\n';
    return failed.isEmpty() ? 0 : 1;
}
