#pragma once
// The plain records through which a data form describes its columns, its database
// checks, its automatic values and its edit stamps once, for its query, its list
// grid and its search dialogs alike.
#include "KQGlobalUnit.h" // TSqlType

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <initializer_list>
#include <memory>

namespace velmora {
class Dataset;
}

// One column of the form's result set. The members come in the order a window
// writes them as designated initializers:
//   {.FieldName = "FORM_NAME", .Caption = "项目名称", .DataType = "C", .Width = 24, .Required = true}
struct TFieldsData {
    QString FieldName;      // result-set field described (matched by exact name)
    QString Caption;        // display label, grid title, search-dialog name, subject of messages
    QString DataType;       // "C" text, "N" number, "D" date
    int Width = 0;          // display width in characters; -1: kept with width 0 and its grid column hidden
    bool Required = false;  // saving refuses an empty value
    bool Visible = true;    // field and grid column shown
    QString FindKind;       // search dialogs: condition editor kind; empty: not offered
    QString FindField;      // search dialogs: value list, caption or compared column
    QString FindTable;      // search dialogs: table qualifier
    QString SubTable;       // sub-select search: table
    QString SubSelectField; // sub-select search: column selected
    QString SubWhereField;  // sub-select search: column compared
    QString Footer;         // "@Sum", "@Count" or a fixed text
    QString FooterField;    // field summed by an "@Sum" footer (empty: the column's own)
    QString FooterFormat;   // display format of the footer value
    int MoneyCells = 0;     // 1: meant as one digit per cell (carried only)
    int MoneyCellCount = 0; // digit cells of such a column (carried only)
    QPointer<QWidget> EditControl; // the form's editor of the field (the editor factory sets it)
    QStringList FindJoined; // search dialogs: columns whose text follows this one's, as the grid shows them as one
    QString DisplayFormat;  // the field's display format (empty: its own)
    QString EditFormat;     // the field's edit format (empty: its own)
};
using TFieldsDataArray = QList<TFieldsData>;
// One array shared by the query, the list grid and the search dialog of a form: the
// query's layout rules change widths that the grid then reads. A form may build and
// hand over a new array at any time; each component works with the last one.
using TFieldsDataRef = std::shared_ptr<TFieldsDataArray>;
inline TFieldsDataRef MakeFieldsData(TFieldsDataArray a = {})
{
    return std::make_shared<TFieldsDataArray>(std::move(a));
}

// One key term of a database check.
struct TCheckFieldsData {
    QString FieldName;  // field of the form's data set giving the key value
    QString KeyName;    // column of the checked table
    QString Value;      // working copy kept by the query (the value when editing began)
    QString FixedValue; // used instead of the field's value when not empty
    QString DataType;   // "N", "C", "D" (letters compared without regard to case)
};

// One database check run before a record is saved, written
//   {.SQLPrefix = "SELECT ... WHERE ", .Keys = {{{.FieldName = "FORM_NAME", .KeyName = "FORM_NAME", .DataType = "C"}}},
//    .FocusField = "FORM_NAME", .Message = "项目名称重复", .Unique = true}.
struct TCheckData {
    QString SQLPrefix;                // statement start ending with "WHERE "; empty: not run
    std::array<TCheckFieldsData, 11> Keys; // joined with AND in index order
    QString SQLSuffix;                // appended after the key terms
    QString FocusField;               // field whose editor gets the focus on failure
    QString Message;                  // failure text, or the question of a confirming check
    bool Unique = false;              // a found row is a duplicate
    bool ConfirmOnly = false;         // a failure asks Message instead of refusing
    bool SkipIfEmpty = false;         // an empty key value skips the whole check
    QString FillFields;               // comma-separated fields filled from a found row
    QPointer<QWidget> FocusControl;   // focused on failure instead of FocusField's editor
    bool CheckWhenVerifying = false;  // carried only
};
using TCheckDataArray = QList<TCheckData>;

// A uniqueness check: a row found by `prefix` and the keys is a duplicate.
inline TCheckData UniqueCheck(const QString &prefix, std::initializer_list<TCheckFieldsData> keys, const QString &focus,
                              const QString &message)
{
    TCheckData c{.SQLPrefix = prefix, .FocusField = focus, .Message = message, .Unique = true};
    int i = 0;
    for (const TCheckFieldsData &k : keys)
        c.Keys[size_t(i++)] = k;
    return c;
}

// One automatic value filled when a record is appended, written
//   {.FieldName = "PRIOR_ID", .Kind = "A", .Value = id}.
struct TInsertData {
    QString FieldName;  // field receiving the value
    QString Kind;       // A, T, L, B, C, Y, M, D (any case)
    QString Value;      // kind A: the value; L: "是" or other; B: name of the field to copy
    QString Prefix;     // text before the generated part (T, C, Y, M, D)
    int Length = 0;     // counter width (kinds C, Y, M, D)
    QString ExtraWhere; // condition added to the counter query (kinds C, Y, M, D)
    QString Caption;    // name of the field in messages
    QPointer<velmora::Dataset> SourceDataSet; // kind B: data set to copy from
};
using TInsertDataArray = QList<TInsertData>;

// One edit stamp written when an existing record is put into edit.
struct TEditData {
    QString FieldName;
    QString Value;
};
using TEditDataArray = QList<TEditData>;

// A relation of the search dialogs: as written in SQL, and its Chinese name.
struct TFindConnectTypeName {
    QString ConnectType;
    QString ConnectName;
};
using TFindConnectNamearray = QList<TFindConnectTypeName>;

// A column of the spreadsheet export: field name, a second text nothing reads, title.
struct TExcelFieldName {
    QString FieldName;
    QString FieldText;
    QString Caption;
};
using TExcelFieldArray = QList<TExcelFieldName>;

// One column a report template may show: offered in the template designer's master
// field list, its detail field list, or both; DataSet "M" master, "D" detail.
struct TPrintFields {
    QString FieldName;
    QString Caption;
    QString DataSet;
    bool MasterList = false;
    bool DetailList = false;
    bool operator==(const TPrintFields &) const = default;
};
using TPrintFieldsArray = QList<TPrintFields>;
Q_DECLARE_METATYPE(TPrintFieldsArray)
