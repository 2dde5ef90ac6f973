#pragma once
// The editors of a data window made from its column list: for each column the
// bound editor of its kind (text limited to the column's bytes, number, date with
// the date picker, value list, check box, memo, picture) and its caption label,
// the read-only editors of the table's audit columns, and a panel laying them out.
// Making one editor stands on its own, so that layouts driven by settings place
// editors made here.
#include "KQEditUnit.h"
#include "FieldsData.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QWidget;

namespace velmora {

// The caption of an audit column (CREATE_NAME 建档人员 and the rest); empty for
// any other column.
QString AuditCaption(const QString &fieldName);
// Audit columns described without a caption take theirs from AuditCaption.
void FillAuditCaptions(TFieldsDataArray &fields);
// The audit columns as searchable result columns with their captions: the verifying
// ones when `verified`, then the creating and the last editing, each name before
// date; names are searched as text, dates as dates. Widths of 0 leave the grid's own.
TFieldsDataArray AuditFieldsData(bool verified, int nameWidth = 0, int dateWidth = 0, const QString &findTable = {});

class DataSource;
class DBEdit;

// Integer: whole numbers typed only, otherwise as the column's own kind.
// Amount: a number editor with its unit (Unit) on a caption button beside it (元, %, 万元);
// an entry with a Unit is made so whatever its kind.
enum class TEditorKind { Auto, Text, Number, Date, ValueList, Check, Memo, Picture, Integer, Amount };

// Property set on the date editors made here: their button opens the date picker.
inline constexpr char kDatePickerButton[] = "DatePickerButton";

// A button editor's choice, written Pick{.Choose = [this] { return pickName(); }}:
// the button, and Enter in the field when OnEnter, run Choose while the row is
// being edited; Choose returns true when a value was chosen, and the focus moves on.
struct Pick {
    std::function<bool()> Choose;
    TGlyphKind Glyph = gkEllipsis;
    QString Hint;                  // the button's tool tip
    bool OnEnter = true;           // Enter in the field picks too
    bool EmptyOnly = false;        // Enter picks only while the field is empty
    bool AnyState = false;         // the button works while browsing too (viewing, loading)
};

// Hands the editor made to a window's member: .Into = Into(KQDBEdit_NOTE).
template <class T>
std::function<void(QWidget *)> Into(T *&member)
{
    return [&member](QWidget *w) { member = dynamic_cast<T *>(w); };
}

// One editor of a window, written {.FieldName = "FORM_NAME", .Name = "DBEdit1"}.
struct TEditorData {
    QString FieldName;
    QString Name;                         // object name: tests and layouts find the editor by it
    QString Caption;                      // label; empty: the column's caption
    TEditorKind Kind = TEditorKind::Auto; // Auto: a value list with Items, else by the column's type
    QStringList Items;                    // the value list
    int Bytes = 0;                        // text: byte limit instead of the column's (looked-up columns, narrower rules)
    bool UpperCase = false;               // limited text: typed letters turned to upper case (codes and ids)
    int MaxLength = 0;                    // characters typed at most (0: the column's byte limit only)
    std::optional<Pick> Button;           // a button editor whose button picks the value
    bool ReadOnly = false;                // read-only in every state
    bool ClickFocus = false;              // reached by the mouse only (figures worked out from others)
    QColor LabelColor;                    // the label's text colour
    int Span = 1;                         // places taken in a row of a layout N across
    std::function<void(QWidget *)> Into;  // receives the editor made
    QString Unit;                         // a number with this unit at its right edge ("平米", "元", "%")
    std::function<void(QWidget *)> LabelInto; // receives the label made
    // Layouts of a description: the window's own widget in this place (Caption its label),
    std::function<QWidget *(QWidget *parent)> Make;
    // and an editor sharing the place of the entry before, with no label of its own
    // (the window shows one of the two, as the state asks).
    bool SamePlace = false;
};

class EditorFactory {
public:
    // `table` (of the schema) gives byte limits and column types; `columns` the
    // captions and letters, and each column's EditControl is set to its first editor.
    EditorFactory(DataSource *source, const QString &table, TFieldsDataRef columns = {});

    // The kind made for an entry.
    TEditorKind kindOf(const TEditorData &d) const;
    // The byte limit of a text editor of the field; 0: none.
    int byteLimit(const QString &fieldName) const;
    QString captionOf(const TEditorData &d) const;

    // The bound editor of the entry's kind, named as the entry says, handed to its Into.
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
    // The audit editors made are appended to `audit` when given.
    QFrame *makePanel(QWidget *parent, const QString &name, const QString &title, const QList<TEditorData> &editors,
                      const QString &auditPrefix = QString(), QList<DBEdit *> *audit = nullptr) const;

private:
    const TFieldsData *column(const QString &fieldName) const;
    DataSource *m_source;
    QString m_table;
    TFieldsDataRef m_columns;
};

} // namespace velmora
