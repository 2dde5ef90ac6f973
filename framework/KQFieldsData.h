#pragma once
// The plain records through which a data form describes its columns, its database
// checks, its automatic values and its edit stamps once, for its query, its list
// grid and its search dialogs alike.
#include "KQGlobalUnit.h" // TSqlType

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>

namespace velmora {
class Dataset;
}

// One column of the form's result set.
struct TFieldsData {
    QString FieldName;      // result-set field described (matched by exact name)
    QString Caption;        // display label, grid title, search-dialog name, subject of messages
    int Width = 0;          // display width in characters; -1: kept with width 0 and its grid column hidden
    int MoneyCells = 0;     // 1: meant as one digit per cell (carried only)
    int MoneyCellCount = 0; // digit cells of such a column (carried only)
    QString FooterField;    // field summed by an "@Sum" footer (empty: the column's own)
    QString Footer;         // "@Sum", "@Count" or a fixed text
    QString FooterFormat;   // display format of the footer value
    QString DataType;       // "C" text, "N" number, "D" date
    QString FindField;      // search dialogs: value list, caption or compared column
    QString FindTable;      // search dialogs: table qualifier
    QString FindKind;       // search dialogs: condition editor kind; empty: not offered
    QString SubTable;       // sub-select search: table
    QString SubSelectField; // sub-select search: column selected
    QString SubWhereField;  // sub-select search: column compared
    bool Required = false;  // saving refuses an empty value
    QPointer<QWidget> EditControl; // the form's editor of the field (may be empty)
    bool Visible = false;   // field and grid column shown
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

// One database check run before a record is saved.
struct TCheckData {
    std::array<TCheckFieldsData, 11> Keys; // joined with AND in index order
    QString Message;                  // failure text, or the question of a confirming check
    QString FillFields;               // comma-separated fields filled from a found row
    QString FocusField;               // field whose editor gets the focus on failure
    QString SQLSuffix;                // appended after the key terms
    bool CheckWhenVerifying = false;  // carried only
    QPointer<QWidget> FocusControl;   // focused on failure instead of FocusField's editor
    QString SQLPrefix;                // statement start ending with "WHERE "; empty: not run
    bool Unique = false;              // a found row is a duplicate
    bool SkipIfEmpty = false;         // an empty key value skips the whole check
    bool ConfirmOnly = false;         // a failure asks Message instead of refusing
};
using TCheckDataArray = QList<TCheckData>;

// One automatic value filled when a record is appended.
struct TInsertData {
    QString FieldName;  // field receiving the value
    QString Caption;    // name of the field in messages
    QString ExtraWhere; // condition added to the counter query (kinds C, Y, M, D)
    int Length = 0;     // counter width (kinds C, Y, M, D)
    QString Value;      // kind A: the value; L: "是" or other; B: name of the field to copy
    QPointer<velmora::Dataset> SourceDataSet; // kind B: data set to copy from
    QString Kind;       // A, T, L, B, C, Y, M, D (any case)
    QString Prefix;     // text before the generated part (T, C, Y, M, D)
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
