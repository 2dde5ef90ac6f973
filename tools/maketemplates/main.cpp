// Writes the default report templates into the folder given (the checked-in
// copies live in report/templates): velmora_maketemplates report/templates
#include "DefaultTemplates.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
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
