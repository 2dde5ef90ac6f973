#pragma once
// The condition model shared by both search dialogs: which columns are offered,
// which editor and relations each find kind has, how the entered value is
// checked, and the SQL fragment each condition line becomes. Fragments are plain
// SQL text pasted into the list windows' WHERE text, so every value in them is
// written by the one literal writer below.
#include "Dialect.h"
#include "DrillCondition.h"
#include "FieldsData.h"
#include "KQGlobalUnit.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora {

// The part of a field descriptor that the search dialogs read.
struct TFindFieldData {
    QString FieldName;
    QString Caption;
    QString DataType;       // "C" text, "N" number, "D" date
    QString FindField;
    QString FindTable;
    QString FindKind;
    QString SubTable;
    QString SubSelectField;
    QString SubWhereField;
    QStringList FindJoined; // compared as FieldName's text followed by these columns' texts

    // Copies the search fields of any descriptor record with members of these names.
    template <class Descriptor>
    static TFindFieldData from(const Descriptor &d)
    {
        return {d.FieldName, d.Caption,  d.DataType,       d.FindField,     d.FindTable,
                d.FindKind,  d.SubTable, d.SubSelectField, d.SubWhereField, d.FindJoined};
    }
};
using TFindFieldDataArray = QList<TFindFieldData>;


// The five relations both dialogs are created with, in their order.
TFindConnectNamearray DefaultFindConnections();
inline const QString kLikeRelation = QStringLiteral("Like");
inline const QString kLikeRelationName = QStringLiteral("相似");
inline const QString kEqualRelationName = QStringLiteral("等于");

enum class FindDialogKind { Multi, Simple };

// Descriptors offered in the field box (caption and kind not blank), in array order.
QList<int> OfferedFindFields(const TFindFieldDataArray &fields);
// The name a descriptor is listed under: FindField for kind Y, else Caption.
QString FindListedName(const TFindFieldData &d);
// The descriptor listed under `name`; the later one wins when two share it. -1: none.
int FindFieldByListedName(const TFindFieldDataArray &fields, const QString &name);

// Which value editor a find kind shows and how the relation box behaves.
enum class FindEditor { None, Text, YearMonth, Picker, ValueBox };
struct FindEditorSetup {
    FindEditor editor = FindEditor::None;
    bool numberOnly = false;      // the text editor takes only number characters
    bool withoutLike = false;     // "相似" is taken out of the relation box
    bool relationFixed = false;   // relation set to "等于" (item 1)
    bool relationEnabled = true;
    bool pickerReadOnly = false;
    QColor pickerColor;           // invalid: the window-text colour
    bool datePicker = false;      // the picker button opens the date picker
    bool ownerPopup = false;      // the picker button calls the owner's popup
    bool ownerValues = false;     // the owner fills the value box (kind S)
    QStringList values;           // kinds B and BLS: the values offered
};
FindEditorSetup FindEditorFor(const TFindFieldData &d);

// What the user entered for one condition line.
struct FindInput {
    QString relation;   // relation ID ("Like", "=", ...); empty: none chosen
    QString text;       // text editor
    QString year;
    QString month;
    QString picker;     // picker edit (dates too)
    QString valueBox;   // value box
    QString popupId;    // ID the owner's popup returned
    QString popupValue; // text the owner's popup returned
};

enum class FindFocus { FieldBox, RelationBox, TextEdit, YearEdit, MonthEdit, PickerEdit, ValueBox };
struct FindCheckFailure {
    QString message;
    FindFocus focus;
};
// The checks before a line is added, in their order; nullptr: no field chosen.
std::optional<FindCheckFailure> CheckFindInput(const TFindFieldData *d, const FindInput &in);

// Kind BF: an ID with "@" keeps what precedes it and fixes the relation to "等于".
struct BfPopupId {
    QString id;
    bool relationFixed = false;
};
BfPopupId SplitBfPopupId(const QString &id);

// The SQL fragment of one checked line; empty when the kind builds none.
QString FindConditionText(const TFindFieldData &d, const FindInput &in, TSqlType sqlType, FindDialogKind dialog,
                          const Dialect &dialect);

// The same fragment with its typed texts and LIKE patterns as named parameters
// `prefix`1, `prefix`2, ... (checked numbers and dates are written by the kit from
// the checked value; the kinds whose condition the owner's popup returns keep it).
DrillSql FindConditionBound(const TFindFieldData &d, const FindInput &in, TSqlType sqlType, FindDialogKind dialog,
                            const Dialect &dialect, const QString &prefix);

// The text editor's cleaned text (applied on every change).
QString CleanFindText(const QString &text, FindDialogKind dialog);

// The one literal writer of the search fragments.
namespace FindLiteral {
// Quoted, quotes doubled.
QString text(const QString &value, const Dialect &d);
// Bare when the text is a plain decimal number, else quoted.
QString number(const QString &value, const Dialect &d);
// A date compared by its date part: the dialect's date of the quoted text.
QString date(const QDate &value, const Dialect &d);
bool isNumber(const QString &value);
// A strict 'yyyy-MM-dd' date (10 characters).
std::optional<QDate> parseDate(const QString &value);
} // namespace FindLiteral

} // namespace velmora
