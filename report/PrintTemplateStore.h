#pragma once
// The template stores: the catalogue SYS_PRINT_NAME_TABLE (one row per template
// under its print key) and the template tables holding each template's stream.
// Every value is bound; a template table is named only from the fixed list; a
// template is added with its catalogue row and its content in one transaction.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora {

namespace PrintTemplates {

// The most templates one print key holds: all of them fit the print entry form's list.
constexpr int kMaxPerKey = 8;
// Refusal of a template beyond kMaxPerKey.
QString limitMessage();

// The template tables of the schema; no other name reaches a statement.
const QStringList &templateTables();
bool isTemplateTable(const QString &table);

struct CatalogueRow {
    QString PrintIndex;
    QString PrintName;
    QString PrintType; // "M" or "MD"
    QString PrintId;
    bool operator==(const CatalogueRow &) const = default;
};

// The templates of a key, ordered by type and title.
QList<CatalogueRow> list(const QString &db, const QString &printIndex);
int count(const QString &db, const QString &printIndex);
// The content of a template; none when the table holds no row for the id.
// An unknown table throws std::invalid_argument.
std::optional<QByteArray> readContent(const QString &db, const QString &table, const QString &printId);

// A new identifier: "BX" and the server's clock as yymmddhhnnss, or while the
// catalogue or the table holds that, the next free id of its run (NewIds).
QString newPrintId(const QString &db, const QString &table);
// `proposed` (its "BX" and stamp), or the next free id of its run.
QString freePrintId(const QString &db, const QString &table, const QString &proposed);

enum class AddResult { Added, LimitReached };
// Adds the catalogue row and its content row in one transaction; a failure of
// either stores neither and throws (DbError). The key's limit is checked inside it.
// With `storedId` the row's id (made when empty) is taken under the catalogue's lock
// on new rows, moved on when another workstation saved it meanwhile, and given back.
AddResult add(const QString &db, const QString &table, const CatalogueRow &row, const QByteArray &content,
              QString *storedId = nullptr);
// Writes the content of a known template (updated, or appended when missing). `asRead`
// is the content the window read or last saved (none: there was no content row); when
// another workstation saved the template since, nothing is written and DbError
// ChangedByOther (the stale-row message) is thrown.
void saveContent(const QString &db, const QString &table, const QString &printId, const QByteArray &content,
                 const std::optional<QByteArray> &asRead);
enum class RenameResult { Renamed, Duplicate, Changed };
// Renames the template `printId` of the key from `oldName` to `newName` in one
// transaction. Refused when another template of the key has that title (Latin
// letters of any case, trailing blanks ignored), or when the row no longer holds
// `oldName` (another user renamed or deleted it meanwhile).
RenameResult renameTemplate(const QString &db, const QString &printIndex, const QString &printId, const QString &oldName,
                            const QString &newName);
// A second save of a template into the database: the new title and the content, together,
// over the catalogue row titled `oldName` and the content `asRead` as this window saved
// them; refused as saveContent when another workstation changed either since.
void replace(const QString &db, const QString &table, const CatalogueRow &row, const QString &oldName,
             const QByteArray &content, const std::optional<QByteArray> &asRead);
// Removes the catalogue row only (the print entry form's delete): the content stays.
void removeCatalogue(const QString &db, const QString &printIndex, const QString &printName);
// Removes the content row and the catalogue row together (the template list's delete).
void removeTemplate(const QString &db, const QString &table, const QString &printIndex, const QString &printId);

} // namespace PrintTemplates

} // namespace velmora
