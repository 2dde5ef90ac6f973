#pragma once
// The editors of a data window made from its column list: for each column the
// bound editor of its kind (text limited to the column's bytes, number, date with
// the date picker, value list, check box, memo, picture) and its caption label,
// the read-only editors of the table's audit columns, and a panel laying them out.
// Making one editor stands on its own, so that layouts driven by settings place
// editors made here.
#include "KQFieldsData.h"

#include <QList>
#include <QString>
#include <QStringList>

class QFrame;
class QLabel;
class QWidget;

namespace velmora {

class DataSource;
class DBEdit;

enum class TEditorKind { Auto, Text, Number, Date, ValueList, Check, Memo, Picture };

// Property set on the date editors made here: their button opens the date picker.
inline constexpr char kDatePickerButton[] = "DatePickerButton";

// One editor of a window, written {.FieldName = "FORM_NAME", .Name = "DBEdit1"}.
struct TEditorData {
    QString FieldName;
    QString Name;                         // object name: tests and layouts find the editor by it
    QString Caption;                      // label; empty: the column's caption
    TEditorKind Kind = TEditorKind::Auto; // Auto: a value list with Items, else by the column's type
    QStringList Items;                    // the value list
    int Bytes = 0;                        // text: byte limit instead of the column's (looked-up columns, narrower rules)
    bool UpperCase = false;               // limited text: typed letters turned to upper case (codes and ids)
};

class TKQEditorFactory {
public:
    // `table` (of the schema) gives byte limits and column types; `columns` the
    // captions and letters, and each column's EditControl is set to its first editor.
    TKQEditorFactory(DataSource *source, const QString &table, TFieldsDataRef columns = {});

    // The kind made for an entry.
    TEditorKind kindOf(const TEditorData &d) const;
    // The byte limit of a text editor of the field; 0: none.
    int byteLimit(const QString &fieldName) const;
    QString captionOf(const TEditorData &d) const;

    // The bound editor of the entry's kind, named as the entry says.
    QWidget *makeEditor(const TEditorData &d, QWidget *parent) const;
    QLabel *makeLabel(const TEditorData &d, QWidget *parent) const;
    // Read-only editors of the audit columns the table has, in the order EDIT_NAME,
    // EDIT_DATE, CREATE_NAME, CREATE_DATE, named `prefix` + 1 to 4, each with its label.
    struct AuditEditor {
        QLabel *label;
        DBEdit *edit;
    };
    QList<AuditEditor> makeAuditEditors(QWidget *parent, const QString &prefix) const;

    // A panel named `name`: the title (framed when there is one), a row of label and
    // editor for each entry, then the audit editors two to a row (none without a prefix).
    QFrame *makePanel(QWidget *parent, const QString &name, const QString &title, const QList<TEditorData> &editors,
                      const QString &auditPrefix = QString()) const;

private:
    const TFieldsData *column(const QString &fieldName) const;
    DataSource *m_source;
    QString m_table;
    TFieldsDataRef m_columns;
};

} // namespace velmora
