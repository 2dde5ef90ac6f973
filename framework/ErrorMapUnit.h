#pragma once
// The application-wide exception handler: database errors of both backends
// turned into short Chinese messages, conversion errors into a date hint,
// silent aborts ignored, everything else shown as its technical text.
#include "DbError.h"
#include "Field.h"

#include <QApplication>
#include <QString>
#include <exception>
#include <stdexcept>

namespace velmora {


// The cases of the translation table.
enum class DbErrorCase {
    DetailRecordsExist, // a delete refused because other tables refer to the row
    OpenFailed,         // the database could not be opened
    DuplicateKey,       // primary key or unique constraint
    ChangedByOther,     // an update changed no row: another user changed or deleted it
    DataTooLong,        // text or number too large for its column
    TablesOpen,         // tables still in use
    Other,              // not in the table: the technical text follows
};

// Which row of the table an error falls under, from the SQLite extended result
// code, the PostgreSQL SQLSTATE, the error's kind and the failed statement.
DbErrorCase classifyDbError(const DbError &e);
// The row's message; "数据库操作错误" for Other.
QString dbErrorCaseMessage(DbErrorCase c);
// What the user is told of `e`: its case's message, or the message of a value the
// platform refused before writing (it names the field).
QString dbErrorUserMessage(const DbError &e);
// "DbError:ErrorCode: (<code>)\t<message of the server>".
QString dbErrorTechnicalText(const DbError &e);

// The program-wide flag: set when a translating routine has shown a message,
// so the technical text is not shown after it.
bool &ErrorHandled();

// Shows the table's message for the error; sets the flag, or clears it when the
// error is not in the table.
void TranslateDBError(const DbError &e);
// The date hint, the format hint or the message itself; sets the flag.
void TranslateConvertError(const QString &message, const QString &field = QString());
// Shows `text` as an error message unless the flag is set; clears the flag.
void ShowErrorTextUnlessHandled(const QString &text);
// The handler: never raises.
void HandleApplicationException(QObject *sender, std::exception_ptr error);

// The program's application object: an exception escaping an event handler
// reaches HandleApplicationException instead of ending the program, and Enter
// presses the focused button (HandleButtonKeys).
class VelmoraApplication : public QApplication {
    Q_OBJECT
public:
    VelmoraApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace velmora
