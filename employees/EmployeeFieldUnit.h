#pragma once
// The employee field table (SYS_EMPLOYEE_FIELD_TABLE): which spare columns of
// KQ_EMPLOYEE_TABLE a site uses, under which caption, input kind and slot. From it
// follow the 21-slot layout of the employee edit form and of the designer's
// preview (the shared slot layout with the employee grid's parameters), the
// program-wide caption store and the register's descriptors, print columns and
// sort choices.
#include "FieldsData.h"
#include "SlotLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace velmora {

class Dataset;
class TKQQuery;

inline const QString kEmployeeTable = QStringLiteral("KQ_EMPLOYEE_TABLE");
inline const QString kEmployeeFieldTable = QStringLiteral("SYS_EMPLOYEE_FIELD_TABLE");
inline const QString kEmployeeFieldSql = QStringLiteral("SELECT  *  FROM  SYS_EMPLOYEE_FIELD_TABLE ORDER BY FIELD_ORDER");

// One row of the field table, as text.
struct TEmployeeFieldRow {
    QString FieldName, DisplayName, FieldType, FindType, FieldWidth, DisplayWidth, Order, OrderType;
};

// The default rows written into an empty field table, in order.
const QList<TEmployeeFieldRow> &DefaultEmployeeFieldRows();
// The rows of an open field dataset, from its first row (left on its last).
QList<TEmployeeFieldRow> EmployeeFieldRows(Dataset *fields);

// Writes the default rows into the field table when it holds none, in one transaction,
// once, whichever workstation comes first (seedTableOnce); the field dataset is then
// read again. A failed write passes its error on.
void SeedEmployeeFieldTable(TKQQuery *fields);

// A field dataset over the table, with update statements keyed by FIELD_NAME.
TKQQuery *MakeEmployeeFieldQuery(QObject *owner);

// The slot grids: the edit form (captions Label1 .. Label21) and the designer's
// preview (captions SpeedButton1 .. SpeedButton21).
TSlotLayoutOptions EmployeeEditSlotOptions();
TSlotLayoutOptions EmployeeDesignerSlotOptions();
// The slot rows of the edit form: the table's, or with no rows the three fixed
// columns under their built-in captions.
QList<TSlotFieldRow> EmployeeSlotRows(const QList<TEmployeeFieldRow> &rows);

// Makes the edit form's editors (unbound, below the visible part of `panel`): the
// number and name editors, the note, and per spare column its date, number, plain
// or pick-list editor, named after the column.
QHash<QString, QWidget *> MakeEmployeeFieldEditors(QWidget *panel, const TSlotLayoutOptions &o, int designTop);

// The program-wide caption of an employee column; names that are no employee
// column are ignored.
void StoreEmployeeFieldCaption(const QString &fieldName, const QString &caption);
QString EmployeeFieldCaption(const QString &fieldName);

// What the register derives from the field table.
struct TEmployeeFieldSet {
    TFieldsDataArray Fields;        // 38 entries; empty ones are skipped
    TPrintFieldsArray PrintFields;  // 38 entries
    QStringList SortCaptions;       // the sort choices: captions and ORDER BY column lists
    QStringList SortFields;
    QList<QPair<QString, QString>> Captions; // caption-store entries written, in order
};
TEmployeeFieldSet BuildEmployeeFieldSet(const QList<TEmployeeFieldRow> &rows);
inline constexpr int kEmployeeDescriptorCount = 38;

// The designer's column catalogue: item text, column and the values a bound row takes.
struct TEmployeeFieldEntry {
    QString Caption, FieldName, FieldType, FindType;
    int FieldWidth, DisplayWidth;
};
const QList<TEmployeeFieldEntry> &EmployeeFieldCatalogue();
bool GetEmployeeFieldDefaults(const QString &fieldName, QString &fieldType, QString &fieldFindType,
                              QString &fieldDisplayWidth, QString &fieldWidth);
QString EmployeeFieldNameOfCaption(const QString &itemText);

} // namespace velmora
