// The employee field table as the edit form and the register read it: slot
// geometry from the shared slot layout (widths over free slots, hidden captions,
// the note line moving up), the default rows, and the register's descriptors,
// sort choices and caption store.
#include "EmployeeFieldUnit.h"
#include "KQGlobalUnit.h"
#include "TestSupport.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// "T3:DT:5" is EMPLOYEE_TEXT_FIELD3 picked from its list in slot 5; D dates, N numbers.
QList<TSlotFieldRow> rowsOf(const QString &spec, bool fixedRows = true)
{
    QList<TSlotFieldRow> rows;
    if (fixedRows)
        rows << TSlotFieldRow{"EMPLOYEE_ID", "员工编号", "T", "0"} << TSlotFieldRow{"EMPLOYEE_NAME", "员工姓名", "T", "1"};
    for (const QString &item : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList p = item.split(QLatin1Char(':'));
        const QString kind = p[0].left(1), n = p[0].mid(1);
        const QString field = kind == "T" ? "EMPLOYEE_TEXT_FIELD" + n : kind == "D" ? "EMPLOYEE_DATE_FIELD" + n
                                                                                   : "EMPLOYEE_NUMBER_FIELD" + n;
        rows << TSlotFieldRow{field, "字段" + p[0], p[1], p[2]};
    }
    if (fixedRows)
        rows << TSlotFieldRow{"EMPLOYEE_TEXT_NOTE", "备注", "T", "22"};
    return rows;
}

QList<TSlotFieldRow> defaultSlotRows() { return EmployeeSlotRows(DefaultEmployeeFieldRows()); }

} // namespace

class TestEmployeeFields : public QObject {
    Q_OBJECT
private slots:
    void init() { resetGlobals(); }

    // Where one editor ends: its rectangle, or parked / left unmoved.
    void editorGeometry_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QRect>("rect"); // null: not moved
        QTest::newRow("text alone in its row widens over three") << "T1:T:5" << "KQDBEdit_EMPLOYEE_TEXT_FIELD1" << QRect(63, 30, 738, 20);
        QTest::newRow("text widens over the one free slot") << "T1:T:5;N1:T:7" << "KQDBEdit_EMPLOYEE_TEXT_FIELD1" << QRect(63, 30, 336, 20);
        QTest::newRow("pick list widens over two") << "T2:DT:6" << "KQDBComboEdit_EMPLOYEE_TEXT_FIELD2" << QRect(264, 30, 537, 20);
        QTest::newRow("date never widens") << "D1:D:5" << "KQDBComboEdit_EMPLOYEE_DATE_FIELD1" << QRect(63, 30, 135, 20);
        QTest::newRow("number never widens") << "N2:T:13" << "KQDBEdit_EMPLOYEE_NUMBER_FIELD2" << QRect(63, 70, 135, 20);
        QTest::newRow("last column never widens") << "T3:T:4" << "KQDBEdit_EMPLOYEE_TEXT_FIELD3" << QRect(666, 10, 135, 20);
        QTest::newRow("slot 3 widens when 4 is free") << "T3:T:3" << "KQDBEdit_EMPLOYEE_TEXT_FIELD3" << QRect(465, 10, 336, 20);
        QTest::newRow("slot 3 stays when 4 is used") << "T3:T:3;D2:D:4" << "KQDBEdit_EMPLOYEE_TEXT_FIELD3" << QRect(465, 10, 135, 20);
        QTest::newRow("slot 20") << "T12:T:20" << "KQDBEdit_EMPLOYEE_TEXT_FIELD12" << QRect(666, 90, 135, 20);
        QTest::newRow("order 21 binds but places nowhere") << "T4:T:21" << "KQDBEdit_EMPLOYEE_TEXT_FIELD4" << QRect();
        QTest::newRow("order 0") << "T4:T:0" << "KQDBEdit_EMPLOYEE_TEXT_FIELD4" << QRect();
        QTest::newRow("order 25") << "N3:T:25" << "KQDBEdit_EMPLOYEE_NUMBER_FIELD3" << QRect();
        QTest::newRow("number fixed in slot 1") << "" << "KQDBEdit41" << QRect(63, 10, 135, 20);
        QTest::newRow("name fixed in slot 2") << "" << "KQDBEdit5" << QRect(264, 10, 135, 20);
        QTest::newRow("note under empty rows 2 and 3") << "" << "KQDBEdit_EMPLOYEE_TEXT_NOTE" << QRect(63, 30, 738, 20);
    }
    void editorGeometry()
    {
        QFETCH(QString, spec);
        QFETCH(QString, editor);
        QFETCH(QRect, rect);
        const TSlotGeometry g = LayoutSlots(rowsOf(spec), EmployeeEditSlotOptions());
        QVERIFY2(g.Editors.contains(editor), qPrintable(editor));
        const TSlotEditorPlace &e = g.Editors[editor];
        QVERIFY(!e.FieldName.isEmpty()); // bound in every case
        QCOMPARE(e.Moved, !rect.isNull());
        if (!rect.isNull())
            QCOMPARE(e.Rect, rect);
    }

    // A kind that does not fit its column places nothing; the other editor of a text column is parked.
    void kindsThatPlaceNothing()
    {
        const TSlotGeometry g = LayoutSlots(rowsOf("D1:T:5;N1:D:6;T1:X:7;T2:DT:8"), EmployeeEditSlotOptions());
        QVERIFY(!g.Editors.contains("KQDBComboEdit_EMPLOYEE_DATE_FIELD1"));
        QVERIFY(!g.Editors.contains("KQDBEdit_EMPLOYEE_NUMBER_FIELD1"));
        QVERIFY(!g.Editors.contains("KQDBEdit_EMPLOYEE_TEXT_FIELD1"));
        QVERIFY(g.isFree(5) && g.isFree(6) && g.isFree(7));
        QVERIFY(!g.Captions[5].Visible);
        QVERIFY(g.Editors["KQDBEdit_EMPLOYEE_TEXT_FIELD2"].Parked);
    }

    // The default rows: three rows of four, rows 4 and 5 hidden, the note moved to row 4.
    void defaultRows()
    {
        const TSlotGeometry g = LayoutSlots(defaultSlotRows(), EmployeeEditSlotOptions());
        const QStringList captions{"员工编号", "员工姓名", "性别",     "出生日期", "身份证号", "文化水平",
                                   "技术职称", "工作职务", "任职日期", "联系电话", "养老保险", "医疗保险"};
        for (int k = 1; k <= 12; ++k) {
            QCOMPARE(g.Captions[k].Text, captions[k - 1]);
            QVERIFY(g.Captions[k].Visible);
        }
        for (int k = 13; k <= 20; ++k)
            QVERIFY2(!g.Captions[k].Visible, qPrintable(QString::number(k)));
        QCOMPARE(g.Captions[21].Text, QStringLiteral("备注"));
        QCOMPARE(g.Captions[21].Top, 74);
        QCOMPARE(g.Editors["KQDBEdit_EMPLOYEE_TEXT_NOTE"].Rect, QRect(63, 70, 738, 20));
        QCOMPARE(g.Editors["KQDBComboEdit_EMPLOYEE_TEXT_FIELD1"].Rect, QRect(465, 10, 135, 20));
        QCOMPARE(g.Editors["KQDBComboEdit_EMPLOYEE_DATE_FIELD1"].Rect, QRect(666, 10, 135, 20));
        QVERIFY(g.Editors["KQDBEdit_EMPLOYEE_TEXT_FIELD1"].Parked);
        QCOMPARE(g.Editors["KQDBEdit_EMPLOYEE_TEXT_FIELD6"].Rect, QRect(264, 50, 135, 20));
        // Caption tops and right edges follow the editors.
        QCOMPARE(g.Captions[10].Top, 54);
        QCOMPARE(g.Captions[10].Right, 262);
    }

    // The note line moves up only, by the first rule that holds.
    void noteLine_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<int>("noteTop");
        QTest::newRow("every row used: stays") << "T1:T:5;T2:T:9;T3:T:13;T4:T:17" << 110;
        QTest::newRow("row 4 empty under a used row 3, row 5 used") << "T1:T:5;T2:T:9;T4:T:17" << 70;
        QTest::newRow("row 4 used, 5 empty") << "T1:T:5;T2:T:9;T3:T:13" << 90;
        QTest::newRow("row 3 used, 4 empty") << "T1:T:5;T2:T:9" << 70;
        QTest::newRow("row 2 used, 3 empty") << "T1:T:5" << 50;
        QTest::newRow("row 5 empty under a used row 4") << "T1:T:13" << 90;
        QTest::newRow("rows 2 and 3 empty, row 5 used") << "T1:T:17" << 30;
    }
    void noteLine()
    {
        QFETCH(QString, spec);
        QFETCH(int, noteTop);
        const TSlotGeometry g = LayoutSlots(rowsOf(spec), EmployeeEditSlotOptions());
        QCOMPARE(g.Editors["KQDBEdit_EMPLOYEE_TEXT_NOTE"].Rect.top(), noteTop);
        QCOMPARE(g.Captions[21].Top, noteTop + 4);
    }

    // Without rows: the number, the name and the note under their built-in captions.
    void emptyTable()
    {
        const TSlotGeometry g = LayoutSlots(EmployeeSlotRows({}), EmployeeEditSlotOptions());
        QCOMPARE(g.Captions[1].Text, QStringLiteral("员工编号"));
        QCOMPARE(g.Captions[2].Text, QStringLiteral("员工名称"));
        QCOMPARE(g.Captions[21].Text, QStringLiteral("备注"));
        for (int k = 3; k <= 20; ++k)
            QVERIFY(g.isFree(k));
        QCOMPARE(g.Editors["KQDBEdit_EMPLOYEE_TEXT_NOTE"].Rect.top(), 30); // moved up over the empty rows
    }

    // The designer's preview: its own lefts, widths set, nothing widened or hidden.
    void designerPreview()
    {
        const TSlotGeometry g = LayoutSlots(rowsOf("T1:T:7;D1:D:8"), EmployeeDesignerSlotOptions());
        QCOMPARE(g.Editors["KQDBEdit_EMPLOYEE_TEXT_FIELD1"].Rect, QRect(466, 30, 135, 20));
        QCOMPARE(g.Editors["KQDBComboEdit_EMPLOYEE_DATE_FIELD1"].Rect, QRect(668, 30, 135, 20));
        QCOMPARE(g.Captions[7].Text, QStringLiteral("字段T1"));
        QVERIFY(g.Captions[9].Visible);
    }

    // The register's descriptors from the default rows: 14 rows, an empty entry, the fixed tail.
    void registerDescriptors()
    {
        QList<TEmployeeFieldRow> rows = DefaultEmployeeFieldRows();
        const TEmployeeFieldSet s = BuildEmployeeFieldSet(rows);
        QCOMPARE(s.Fields.size(), kEmployeeDescriptorCount);
        QCOMPARE(s.Fields[0].FieldName, QStringLiteral("EMPLOYEE_ID"));
        QCOMPARE(s.Fields[0].Footer, QStringLiteral("合计:"));
        QCOMPARE(s.Fields[1].Footer, QStringLiteral("@Count"));
        QCOMPARE(s.Fields[11].FieldName, QStringLiteral("EMPLOYEE_NUMBER_FIELD1"));
        QCOMPARE(s.Fields[11].DataType, QStringLiteral("N"));
        QCOMPARE(s.Fields[11].Footer, QStringLiteral("@Sum"));
        QCOMPARE(s.Fields[3].Width, 4);
        QVERIFY(s.Fields[14].FieldName.isEmpty());
        QCOMPARE(s.Fields[15].FieldName, QStringLiteral("CREATE_NAME"));
        QCOMPARE(s.Fields[21].FieldName, QStringLiteral("EMPLOYEE_ORDER_ID"));
        QVERIFY(s.Fields[21].Visible);
        // 排列序号 and the six default columns marked 是.
        QCOMPARE(s.SortCaptions, (QStringList{"排列序号", "员工编号", "员工姓名", "出生日期", "任职日期", "养老保险", "医疗保险"}));
        QCOMPARE(s.SortFields.first(), QStringLiteral("EMPLOYEE_ORDER_ID,EMPLOYEE_ID"));
        QCOMPARE(s.PrintFields[13].FieldName, QStringLiteral("EMPLOYEE_TEXT_NOTE"));
        // The caption store takes the employee columns, not the department.
        bool dept = false;
        for (const auto &c : s.Captions)
            dept = dept || c.first == QLatin1String("COMPANY_DEPT_NAME");
        QVERIFY(!dept);

        // The name sorted after the department: neither row yields a descriptor.
        std::swap(rows[1], rows[2]);
        const TEmployeeFieldSet m = BuildEmployeeFieldSet(rows);
        for (const TFieldsData &d : m.Fields)
            QVERIFY(d.FieldName != QLatin1String("EMPLOYEE_NAME") && d.FieldName != QLatin1String("COMPANY_DEPT_NAME"));
        QVERIFY(!m.SortCaptions.contains(QStringLiteral("员工姓名")));
    }

    // Without rows: the built-in set.
    void builtinDescriptors()
    {
        const TEmployeeFieldSet s = BuildEmployeeFieldSet({});
        QCOMPARE(s.Fields[2].FieldName, QStringLiteral("EMPLOYEE_ID"));
        QCOMPARE(s.Fields[5].Caption, QStringLiteral("性别"));
        QCOMPARE(s.Fields[15].FieldName, QStringLiteral("EMPLOYEE_TEXT_NOTE"));
        QCOMPARE(s.Fields[22].FieldName, QStringLiteral("EMPLOYEE_ORDER_ID"));
        QVERIFY(!s.Fields[22].Visible);
        QCOMPARE(s.SortCaptions.size(), 1);
        QVERIFY(s.PrintFields[1].FieldName.isEmpty());
        QCOMPARE(s.PrintFields[15].FieldName, QStringLiteral("EMPLOYEE_TEXT_NOTE"));
    }

    void catalogue()
    {
        QString type, find, displayWidth, width;
        QVERIFY(GetEmployeeFieldDefaults("EMPLOYEE_TEXT_FIELD12", type, find, displayWidth, width));
        QCOMPARE(width, QStringLiteral("50"));
        QCOMPARE(EmployeeFieldNameOfCaption("4日期字段"), QStringLiteral("EMPLOYEE_DATE_FIELD4"));
        QCOMPARE(EmployeeFieldNameOfCaption("编号字段"), QStringLiteral("EMPLOYEE_ID"));
        QVERIFY(EmployeeFieldNameOfCaption("13字符字段").isEmpty());
        QVERIFY(!GetEmployeeFieldDefaults("COMPANY_DEPT_NAME", type, find, displayWidth, width));
        QCOMPARE(EmployeeFieldCatalogue().size(), 25);
    }
};

VELMORA_TEST_MAIN(TestEmployeeFields)
#include "tst_employeefields.moc"
