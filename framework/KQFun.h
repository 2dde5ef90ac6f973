#pragma once
// General routines every window calls: messages, focus, ad-hoc SQL, system helpers
// and the menu locks. Money, rounding, date and text routines: MoneyText.h.
#include "Database.h"
#include "Decimal.h"
#include "FieldsData.h" // the field-descriptor records

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

class QWidget;
class QToolBar;
class QMenuBar;
class QSqlQuery;
class QComboBox;

namespace velmora {

inline const QString kPromptCaption = QStringLiteral("提示信息");
inline const QString kErrorCaption = QStringLiteral("错误信息");

// Message and focus routines.
void ShowPromptMsg(const QString &msg);
void ShowErrorMsg(const QString &msg);
bool AskQuestion(const QString &msg);
void ShowPromptMsgFor(QWidget *owner, const QString &msg);
void ShowErrorMsgFor(QWidget *owner, const QString &msg);
bool AskQuestionFor(QWidget *owner, const QString &msg);
QWidget *ForceFocus(QWidget *w);

// Ad-hoc SQL on a named database. Values typed by users go in `params`, bound in order.
bool ExecSQL(const QString &db, const QString &sql, const QVariantList &params = {});
// Replaces %1, %2, ... with args. For program-made fragments only, never typed text.
bool ExecSQLFmt(const QString &db, const QString &fmt, const QStringList &args);
// Opened query positioned before its first row; errors pass on as DbError.
std::unique_ptr<QSqlQuery> OpenSQLQuery(const QString &db, const QString &sql, const QVariantList &params = {});
std::unique_ptr<QSqlQuery> OpenSQLQueryFor(const QString &db, const QString &sql, QWidget *owner,
                                           const QVariantList &params = {});
// First column of the first row as text; '' when no row or NULL. Errors pass on.
QString GetSQLValueStr(const QString &db, const QString &sql, const QVariantList &params = {});
QString GetSQLValueStrFmt(const QString &db, const QString &fmt, const QStringList &args);
// First column of the first row as a number (bad or missing text gives 0). Errors pass on.
Decimal GetSQLValueFloat(const QString &db, const QString &sql, const QVariantList &params = {});
// Null when no row; the value itself for one column; a list of the first row's values otherwise.
QVariant GetSQLValues(const QString &db, const QString &sql, const QVariantList &params = {});
QVariant GetSQLValuesFmt(const QString &db, const QString &fmt, const QStringList &args);
// Every row: an invalid variant when empty, the value itself for one row and one
// column, otherwise rows x columns.
QVariant GetSQLValuesTable(const QString &db, const QString &sql, const QVariantList &params = {});

// System routines.
QString GetComputerNameStr();
QString GetHostIPAddress(const QString &hostName); // "a.b.c.d " (trailing blank) or ''
QString GetTempDir();
QString GetCurrentDir();
bool DirectoryExists(const QString &path);
void DeleteTempTableFiles(const QString &dir);
// Replaces the combo's items by the text of `fieldName` of every row, in dataset order.
void FillItemsFromField(QComboBox *combo, const class Dataset *dataset, const QString &fieldName);
int IntMax(int a, int b);
int IntMin(int a, int b);

// The wait cursor for the life of the object; the normal cursor again on every way out.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Nested enabling of tagged main-window items (menu items and tool buttons carry
// their tag in the "Tag" property).
void SetMenuToolsEnabledA(QToolBar *toolBar, QMenuBar *mainMenu, bool enable, int &firstCounter,
                          int &secondCounter, bool mode);
void SetMenuToolsEnabledB(QToolBar *toolBar, QMenuBar *mainMenu, bool enable, int &firstCounter,
                          int &secondCounter, bool mode);

} // namespace velmora

#include "MoneyText.h"
