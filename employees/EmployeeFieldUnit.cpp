/*
 * Turns the rows of the employee field table into what depends on them: slot rules and editors for
 * the edit form, and descriptors, print columns, sort choices and captions for the register.
 * SeedEmployeeFieldTable opens a query made by MakeEmployeeFieldQuery and fills an empty table;
 * EmployeeFieldRows then copies the dataset into text rows. EmployeeSlotRows and
 * BuildEmployeeFieldSet work on those copies, not on the dataset, and use a built-in set when
 * given no rows. Stored captions live in the global object behind G(), so the whole program shares
 * them.
 */
#include "EmployeeFieldUnit.h"

#include "Database.h"
#include "DBControls.h"
#include "Field.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "TableStatements.h"

#include <QWidget>
#include <cmath>

namespace velmora {

namespace {

// Numbering starts at 1: stem TEXT_FIELD with count 12 gives EMPLOYEE_TEXT_FIELD1 to
// EMPLOYEE_TEXT_FIELD12.
QStringList spareColumns(const char *stem, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("EMPLOYEE_%1%2").arg(QLatin1String(stem)).arg(i);
    return out;
}

// The list is built on the first call and kept, so the returned reference stays valid. The counts
// 4, 12 and 6 used here and below appear again as loop limits in EmployeeFieldCatalogue and must
// change together with them.
const QStringList &dateColumns()
{
    static const QStringList c = spareColumns("DATE_FIELD", 4);
    return c;
}
const QStringList &textColumns()
{
    static const QStringList c = spareColumns("TEXT_FIELD", 12);
    return c;
}
const QStringList &numberColumns()
{
    static const QStringList c = spareColumns("NUMBER_FIELD", 6);
    return c;
}

// The columns the caption store keeps: number, name, the spare columns and the note.
bool isCaptionColumn(const QString &field)
{
    // COMPANY_DEPT_NAME fails this test, so its caption enters neither the store nor the Captions
    // list, although the default rows include it.
    return field == QLatin1String("EMPLOYEE_ID") || field == QLatin1String("EMPLOYEE_NAME") ||
           field == QLatin1String("EMPLOYEE_TEXT_NOTE") || dateColumns().contains(field) ||
           textColumns().contains(field) || numberColumns().contains(field);
}


// The rules of both grids; `preview` gives the designer's (which also places the note).
TSlotLayoutOptions employeeSlotOptions(bool preview)
{
    TSlotLayoutOptions o;
    // Four columns by five rows give slots 1 to 20; the note is the 21st and has its own width.
    o.Columns = 4;
    o.Rows = 5;
    o.EditorTop = 10;
    o.RowStep = 20;
    o.EditorLefts = preview ? QVector<int>{63, 264, 466, 668} : QVector<int>{63, 264, 465, 666};
    o.NoteWidth = preview ? 740 : 738;
    o.NoteLineTop = preview ? 109 : 0; // the designer's note box sits a pixel higher than the form's
    o.NoteField = QStringLiteral("EMPLOYEE_TEXT_NOTE");
    o.NoteEditor = QStringLiteral("KQDBEdit_EMPLOYEE_TEXT_NOTE");
    const QStringList D{QStringLiteral("D")}, T{QStringLiteral("T")}, DT{QStringLiteral("DT")};
    // A rule without a FixedSlot may use slots 3 to 20, which keeps 1 and 2 free for the number
    // and the name.
    auto add = [&](const QString &field, const QStringList &types, const QString &editor, TSlotEditorRule r = {}) {
        r.FieldName = field;
        r.FindTypes = types;
        r.Editor = editor;
        if (!r.FixedSlot) {
            r.FirstSlot = 3;
            r.LastSlot = 20;
        }
        o.Rules.append(r);
    };
    // The number and the name stand in slots 1 and 2 whatever their order.
    add("EMPLOYEE_ID", {}, preview ? "KQDBEdit_EMPLOYEE_ID" : "KQDBEdit41", {.FixedSlot = 1});
    add("EMPLOYEE_NAME", {}, preview ? "KQDBEdit_EMPLOYEE_NAME" : "KQDBEdit5", {.FixedSlot = 2});
    for (const QString &f : dateColumns())
        add(f, D, "KQDBComboEdit_" + f);
    // Each text column has two rules, told apart by the find type of its row: DT takes the
    // pick-list editor, T the plain one. Each rule names the other editor as Parked, because both
    // widgets exist for the column.
    for (const QString &f : textColumns())
        add(f, DT, "KQDBComboEdit_" + f, {.Parked = "KQDBEdit_" + f, .Widen = true});
    for (const QString &f : textColumns())
        add(f, T, "KQDBEdit_" + f, {.Parked = "KQDBComboEdit_" + f, .Widen = true});
    for (const QString &f : numberColumns())
        add(f, T, "KQDBEdit_" + f);
    // The field rules above serve both grids, apart from the editor names of the number and the
    // name, so a changed rule reaches the form and the preview alike.
    if (preview) {
        o.NoteInWalk = true;
        o.HideFreeCaptions = o.WidenOverFree = o.MoveNoteUp = false;
        o.SetWidthOnPlace = true;
        o.BlueCaptions = false;
    }
    return o;
}

} // namespace

const QList<TEmployeeFieldRow> &DefaultEmployeeFieldRows()
{
    // Values follow the member order of TEmployeeFieldRow. Number, name and department must stay
    // the first three rows, because BuildEmployeeFieldSet accepts them only at positions 0, 1 and
    // 2. The department has no find type and no slot rule, so it gets no editor from
    // MakeEmployeeFieldEditors.
    static const QList<TEmployeeFieldRow> rows{
        {"EMPLOYEE_ID", "员工编号", "String", "T", "13", "10", "0", "是"},
        {"EMPLOYEE_NAME", "员工姓名", "String", "T", "20", "10", "1", "是"},
        {"COMPANY_DEPT_NAME", "任职部门", "String", "", "120", "20", "2", ""},
        {"EMPLOYEE_TEXT_FIELD1", "性别", "String", "DT", "50", "4", "3", ""},
        {"EMPLOYEE_DATE_FIELD1", "出生日期", "Date", "D", "0", "10", "4", "是"},
        {"EMPLOYEE_TEXT_FIELD2", "身份证号", "String", "T", "50", "20", "5", ""},
        {"EMPLOYEE_TEXT_FIELD3", "文化水平", "String", "DT", "50", "20", "6", ""},
        {"EMPLOYEE_TEXT_FIELD4", "技术职称", "String", "DT", "50", "20", "7", ""},
        {"EMPLOYEE_TEXT_FIELD5", "工作职务", "String", "DT", "50", "20", "8", ""},
        {"EMPLOYEE_DATE_FIELD2", "任职日期", "Date", "D", "0", "10", "9", "是"},
        {"EMPLOYEE_TEXT_FIELD6", "联系电话", "String", "T", "50", "20", "10", ""},
        {"EMPLOYEE_NUMBER_FIELD1", "养老保险", "Float", "T", "0", "10", "11", "是"},
        {"EMPLOYEE_NUMBER_FIELD2", "医疗保险", "Float", "T", "0", "10", "12", "是"},
        {"EMPLOYEE_TEXT_NOTE", "备注", "String", "T", "160", "80", "22", ""},
    };
    return rows;
}

// A null or closed dataset gives an empty list, which the functions working on rows take as a call
// for their built-in fields. Reading moves the dataset's cursor.
QList<TEmployeeFieldRow> EmployeeFieldRows(Dataset *fields)
{
    QList<TEmployeeFieldRow> rows;
    if (!fields || !fields->active())
        return rows;
    // A column the dataset lacks reads as empty text.
    auto text = [fields](const char *name) {
        const Field *f = fields->findField(QLatin1String(name));
        return f ? f->asString() : QString();
    };
    fields->first();
    for (int i = fields->recordCount(); i > 0; --i) {
        rows.append({text("FIELD_NAME"), text("FIELD_DISPLAY_NAME"), text("FIELD_TYPE"), text("FIELD_FIND_TYPE"),
                     text("FIELD_WIDTH"), text("FIELD_DISPLAY_WIDTH"), text("FIELD_ORDER"), text("FIELD_ORDER_TYPE")});
        fields->next();
    }
    return rows;
}

// The query comes back unopened. It takes CurrentSqlType as it stands now, so that global must be
// set before the call.
TKQQuery *MakeEmployeeFieldQuery(QObject *owner)
{
    auto *q = new TKQQuery(owner);
    q->setObjectName(QStringLiteral("QyFieldName"));
    q->setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    q->SqlType = G().CurrentSqlType;
    q->setCachedUpdates(true);
    q->UseTable(kEmployeeFieldTable, new UpdateSql(q));
    q->setSql({kEmployeeFieldSql});
    return q;
}

void SeedEmployeeFieldTable(TKQQuery *fields)
{
    fields->OpenQuery();
    // One existing row is enough to leave the table alone. The dataset is open on return here as
    // well as after seeding, so its rows can be read straight away.
    if (!fields->isEmpty())
        return;
    // Empty defaults are handed over as null values, not empty strings, as with the department's
    // find type.
    auto value = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    QList<QVariantList> rows;
    for (const TEmployeeFieldRow &r : DefaultEmployeeFieldRows())
        rows.append({r.FieldName, value(r.DisplayName), value(r.FieldType), value(r.FindType), value(r.FieldWidth),
                     value(r.DisplayWidth), value(r.Order), value(r.OrderType)});
    // The column names must stand in the same order as the values appended above, since only their
    // position links them.
    seedTableOnce(fields->databaseName(), kEmployeeFieldTable,
                  {QStringLiteral("FIELD_NAME"), QStringLiteral("FIELD_DISPLAY_NAME"), QStringLiteral("FIELD_TYPE"),
                   QStringLiteral("FIELD_FIND_TYPE"), QStringLiteral("FIELD_WIDTH"), QStringLiteral("FIELD_DISPLAY_WIDTH"),
                   QStringLiteral("FIELD_ORDER"), QStringLiteral("FIELD_ORDER_TYPE")},
                  rows);
    // Written here or by another workstation a moment before: read as stored.
    fields->CloseQuery();
    fields->OpenQuery();
}

TSlotLayoutOptions EmployeeEditSlotOptions() { return employeeSlotOptions(false); }
TSlotLayoutOptions EmployeeDesignerSlotOptions() { return employeeSlotOptions(true); }

QList<TSlotFieldRow> EmployeeSlotRows(const QList<TEmployeeFieldRow> &rows)
{
    // The orders 0, 1 and 22 match those of the default rows.
    if (rows.isEmpty())
        return {{"EMPLOYEE_ID", "员工编号", "T", "0"},
                {"EMPLOYEE_NAME", "员工名称", "T", "1"},
                {"EMPLOYEE_TEXT_NOTE", "备注", "T", "22"}};
    QList<TSlotFieldRow> out;
    for (const TEmployeeFieldRow &r : rows)
        out.append({r.FieldName, r.DisplayName, r.FindType, r.Order});
    return out;
}

// Takes the editor names from the slot rules, so a new rule brings its own widget. The edit form's
// options give 37: number, name, 4 dates, 12 pick-list and 12 plain text editors, 6 numbers and
// the note.
QHash<QString, QWidget *> MakeEmployeeFieldEditors(QWidget *panel, const TSlotLayoutOptions &o, int designTop)
{
    QHash<QString, QWidget *> made;
    const EditorFactory factory(nullptr, kEmployeeTable);
    QStringList names;
    for (const TSlotEditorRule &r : o.Rules)
        names << r.Editor << r.Parked;
    names << o.NoteEditor;
    int top = designTop;
    for (const QString &name : names) {
        // Rules without a Parked editor add an empty name, and the two editors of a text column
        // are listed twice, once by its DT rule and once by its T rule.
        if (name.isEmpty() || made.contains(name))
            continue;
        QWidget *w = nullptr;
        if (name.startsWith(QLatin1String("KQDBComboEdit_"))) {
            auto *e = new TKQDBComboEdit(panel);
            e->setGlyphKind(gkEllipsis);
            if (name.contains(QLatin1String("DATE_FIELD")))
                e->setEditType(etDate);
            w = e;
        } else {
            // KQDBEdit_ is 9 characters long, so mid(9) leaves the column:
            // KQDBEdit_EMPLOYEE_TEXT_NOTE gives EMPLOYEE_TEXT_NOTE. KQDBEdit41 and KQDBEdit5 hold
            // no column name and are mapped by hand.
            const QString column = name == QLatin1String("KQDBEdit41")  ? QStringLiteral("EMPLOYEE_ID")
                                   : name == QLatin1String("KQDBEdit5") ? QStringLiteral("EMPLOYEE_NAME")
                                                                        : name.mid(9);
            w = factory.makeEditor({.FieldName = column, .Name = name, .Kind = TEditorKind::Text}, panel);
            if (auto *b = dynamic_cast<DataBound *>(w))
                b->setDataSource(nullptr);
            // The factory was asked for a plain text editor, so number input is set up here,
            // recognised by the column name.
            if (column.contains(QLatin1String("NUMBER_FIELD")))
                if (auto *e = qobject_cast<TKQDBEdit *>(w)) {
                    e->setEditType(etFloat);
                    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    e->setMaxLength(12);
                }
        }
        w->setObjectName(name);
        const bool fixed = name == QLatin1String("KQDBEdit41") || name == QLatin1String("KQDBEdit5");
        // With the edit form's options the number and name editors go straight to their places, at
        // left 63 and 264 and top 10. The other 35 wait in a stack at the first column, each 2
        // pixels below the one before, which puts the note last at designTop + 68.
        w->setGeometry(fixed ? o.EditorLefts.value(name == QLatin1String("KQDBEdit5") ? 1 : 0) : o.EditorLefts.value(0),
                       fixed ? o.EditorTop : top, name == o.NoteEditor ? o.NoteWidth : o.EditorWidth, o.EditorHeight);
        w->setFocusPolicy(Qt::NoFocus); // a Tab stop only once the layout places it
        if (!fixed)
            top += 2;
        made.insert(name, w);
    }
    return made;
}

// Storing a caption again replaces the earlier one, so the last write counts.
void StoreEmployeeFieldCaption(const QString &fieldName, const QString &caption)
{
    if (isCaptionColumn(fieldName))
        G().EmployeeFieldCaption.insert(fieldName, caption);
}

// A column with no stored caption gives empty text.
QString EmployeeFieldCaption(const QString &fieldName) { return G().EmployeeFieldCaption.value(fieldName); }

// Fields and PrintFields share one numbering. Without rows, the fixed entries at 0 to 4 stand and
// the built-in fields follow; with rows, the table is laid over them from position 0. Both ways
// end with tail, which adds descriptors but no print columns.
TEmployeeFieldSet BuildEmployeeFieldSet(const QList<TEmployeeFieldRow> &rows)
{
    TEmployeeFieldSet s;
    s.Fields.resize(kEmployeeDescriptorCount);
    s.PrintFields.resize(kEmployeeDescriptorCount);
    // Positions from 38 up are dropped here and in put, so a long field table cannot write past
    // the arrays.
    auto print = [&](int p, const QString &field, const QString &caption) {
        if (p < kEmployeeDescriptorCount)
            s.PrintFields[p] = {field, caption, QStringLiteral("M"), true, true};
    };
    auto put = [&](int p, const TFieldsData &d) {
        if (p < kEmployeeDescriptorCount)
            s.Fields[p] = d;
    };
    const TFieldsData hiddenKey[2] = {
        {.FieldName = "COMPANY_ID", .Caption = "COMPANY_ID", .DataType = "C", .Required = true, .Visible = false},
        {.FieldName = "EMPLOYEE_RECORD_ID", .Caption = "EMPLOYEE_RECORD_ID", .DataType = "C",
         .Required = true, .Visible = false}};
    // These five entries last only in the built-in set. Even a single table row replaces them all:
    // the row takes 0, the blank after it takes 1, and tail writes at least three entries from 2
    // on.
    put(0, hiddenKey[0]);
    put(1, hiddenKey[1]);
    put(2, {.FieldName = "EMPLOYEE_ID", .Caption = "员工编号", .DataType = "C", .Width = 6, .FindKind = "T", .Footer = "合计:"});
    put(3, {.FieldName = "EMPLOYEE_NAME", .Caption = "员工姓名", .DataType = "C", .Width = 20, .FindKind = "T",
            .Footer = "@Count"});
    put(4, {.FieldName = "COMPANY_DEPT_NAME", .Caption = "任职部门", .DataType = "C", .Width = 20, .FindKind = "T"});
    // The built-in captions come first, so when the list is stored in order a caption from the
    // table replaces them.
    s.Captions.append({QStringLiteral("EMPLOYEE_ID"), QStringLiteral("员工编号")});
    s.Captions.append({QStringLiteral("EMPLOYEE_NAME"), QStringLiteral("员工姓名")});
    // This is the first sort choice in both cases. The two lists must grow together, because the
    // index joins a caption to its columns.
    s.SortCaptions << QStringLiteral("排列序号");
    s.SortFields << QStringLiteral("EMPLOYEE_ORDER_ID,EMPLOYEE_ID");

    // The position is taken by value, so the caller's counter does not move. The order type has a
    // second effect: C makes EMPLOYEE_ORDER_ID visible, as with table rows, while N hides it, as
    // in the built-in set.
    auto tail = [&](int from, const QString &orderType) {
        for (const TFieldsData &audit : AuditFieldsData(false))
            put(from++, audit);
        put(from++, {.FieldName = "EMPLOYEE_RECORD_ID", .Caption = "纪录编号", .DataType = "C", .Required = true,
                     .Visible = false});
        put(from++, {.FieldName = "COMPANY_ID", .Caption = "COMPANY_ID", .DataType = "C", .Required = true, .Visible = false});
        put(from++, {.FieldName = "EMPLOYEE_ORDER_ID", .Caption = "排列序号", .DataType = orderType, .Required = true,
                     .Visible = orderType == QLatin1String("C")});
    };

    if (rows.isEmpty()) {
        struct Builtin {
            const char *field, *caption;
            int width;
            const char *type, *find, *footer;
        };
        static const Builtin builtin[] = {
            {"EMPLOYEE_TEXT_FIELD1", "性别", 6, "C", "DT", ""},
            {"EMPLOYEE_DATE_FIELD1", "出生日期", 10, "D", "D", ""},
            {"EMPLOYEE_TEXT_FIELD2", "身份证号", 20, "C", "T", ""},
            {"EMPLOYEE_TEXT_FIELD3", "文化水平", 20, "C", "DT", ""},
            {"EMPLOYEE_TEXT_FIELD4", "技术职称", 10, "C", "DT", ""},
            {"EMPLOYEE_TEXT_FIELD5", "工作职务", 10, "C", "DT", ""},
            {"EMPLOYEE_DATE_FIELD2", "任职日期", 10, "D", "D", ""},
            {"EMPLOYEE_TEXT_FIELD6", "联系电话", 10, "C", "DT", ""},
            {"EMPLOYEE_NUMBER_FIELD1", "养老保险", 10, "N", "T", "@Sum"},
            {"EMPLOYEE_NUMBER_FIELD2", "医疗保险", 10, "N", "T", "@Sum"},
            {"EMPLOYEE_TEXT_NOTE", "备注", 120, "C", "T", ""},
        };
        print(2, "EMPLOYEE_ID", "员工编号");
        print(3, "EMPLOYEE_NAME", "员工姓名");
        print(4, "COMPANY_DEPT_NAME", "任职部门");
        // The 11 built-in fields fill positions 5 to 15, so tail starts at 16.
        int p = 5;
        for (const Builtin &b : builtin) {
            put(p, {.FieldName = b.field, .Caption = QString::fromUtf8(b.caption), .DataType = b.type, .Width = b.width,
                    .FindKind = b.find, .Footer = b.footer});
            print(p, b.field, QString::fromUtf8(b.caption));
            s.Captions.append({QString::fromLatin1(b.field), QString::fromUtf8(b.caption)});
            ++p;
        }
        tail(p, QStringLiteral("N"));
        return s;
    }

    // From the table: position p is row p; the number, name and department rows
    // count only in the first three positions.
    int p = 0;
    for (const TEmployeeFieldRow &r : rows) {
        // A misplaced row still uses up its position: EMPLOYEE_NAME as the fourth row leaves entry
        // 3 blank and adds no caption, sort choice or print column.
        const bool misplaced = (r.FieldName == QLatin1String("EMPLOYEE_ID") && p != 0) ||
                               (r.FieldName == QLatin1String("EMPLOYEE_NAME") && p != 1) ||
                               (r.FieldName == QLatin1String("COMPANY_DEPT_NAME") && p != 2);
        if (p < kEmployeeDescriptorCount) {
            s.Fields[p] = {};
            s.PrintFields[p] = {};
        }
        if (!misplaced) {
            const QString letter = FieldTypeLetter(r.FieldType);
            // Numeric columns get a sum in the footer; the number and name columns take a label
            // and a count instead, whatever their type.
            QString footer = letter == QLatin1String("N") ? QStringLiteral("@Sum") : QString();
            if (r.FieldName == QLatin1String("EMPLOYEE_ID"))
                footer = QStringLiteral("合计:");
            else if (r.FieldName == QLatin1String("EMPLOYEE_NAME"))
                footer = QStringLiteral("@Count");
            put(p, {.FieldName = r.FieldName, .Caption = r.DisplayName, .DataType = letter,
                    .Width = int(std::lround(StrToMoney(r.DisplayWidth).toDouble())), .FindKind = r.FindType,
                    .Footer = footer});
            if (isCaptionColumn(r.FieldName))
                s.Captions.append({r.FieldName, r.DisplayName});
            if (r.OrderType == kYes) {
                s.SortCaptions << r.DisplayName;
                s.SortFields << r.FieldName;
            }
            print(p, r.FieldName, r.DisplayName);
        }
        ++p;
    }
    // One blank entry parts the table's fields from the closing ones: the 14 default rows fill 0
    // to 13, 14 stays blank and tail starts at 15.
    if (p < kEmployeeDescriptorCount) {
        s.Fields[p] = {};
        s.PrintFields[p] = {};
    }
    tail(p + 1, QStringLiteral("C"));
    return s;
}

const QList<TEmployeeFieldEntry> &EmployeeFieldCatalogue()
{
    // Built once, with 12 + 4 + 6 + 3 = 25 entries. The two numbers in an entry are the field
    // width, then the display width. The department is not listed, so both lookups below miss it.
    static const QList<TEmployeeFieldEntry> entries = [] {
        QList<TEmployeeFieldEntry> e;
        for (int i = 1; i <= 12; ++i)
            e.append({QStringLiteral("%1字符字段").arg(i), QStringLiteral("EMPLOYEE_TEXT_FIELD%1").arg(i), "String", "T", 50, 20});
        for (int i = 1; i <= 4; ++i)
            e.append({QStringLiteral("%1日期字段").arg(i), QStringLiteral("EMPLOYEE_DATE_FIELD%1").arg(i), "Date", "D", 0, 10});
        for (int i = 1; i <= 6; ++i)
            e.append({QStringLiteral("%1数据字段").arg(i), QStringLiteral("EMPLOYEE_NUMBER_FIELD%1").arg(i), "Float", "T", 0, 10});
        e.append({"编号字段", "EMPLOYEE_ID", "String", "T", 20, 13});
        e.append({"名称字段", "EMPLOYEE_NAME", "String", "T", 20, 20});
        e.append({"备注字段", "EMPLOYEE_TEXT_NOTE", "String", "T", 160, 80});
        return e;
    }();
    return entries;
}

// For a column outside the catalogue the result is false and the four outputs keep their values.
// The display width comes before the field width here, the reverse of TEmployeeFieldEntry:
// EMPLOYEE_TEXT_NOTE yields 80, then 160.
bool GetEmployeeFieldDefaults(const QString &fieldName, QString &fieldType, QString &fieldFindType,
                              QString &fieldDisplayWidth, QString &fieldWidth)
{
    for (const TEmployeeFieldEntry &e : EmployeeFieldCatalogue())
        if (e.FieldName == fieldName) {
            fieldType = e.FieldType;
            fieldFindType = e.FindType;
            fieldDisplayWidth = QString::number(e.DisplayWidth);
            fieldWidth = QString::number(e.FieldWidth);
            return true;
        }
    return false;
}

// Compares with the catalogue's own item text, not with the caption a site gave the column;
// without an exact match the result is empty.
QString EmployeeFieldNameOfCaption(const QString &itemText)
{
    for (const TEmployeeFieldEntry &e : EmployeeFieldCatalogue())
        if (e.Caption == itemText)
            return e.FieldName;
    return {};
}

} // namespace velmora
