// Where a description's editors stand: label and editor pairs N across, an
// editor's span taking more places (never more than a row), and an editor without
// a label of its own in the place of the one before it.
#include "WindowDescription.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

using namespace velmora;

namespace {

// One editor of a test row. The defaults mean one place and a label of its own, so the table names
// only what differs.
struct Entry {
    int span = 1;
    bool samePlace = false;
};

// "row,column,columns" of each editor, in order.
QStringList layOut(const QList<Entry> &entries, int across, int firstRow)
{
    // Parent of the labels and editors, which are therefore deleted on return; only strings leave
    // this function.
    QWidget panel;
    auto *grid = new QGridLayout(&panel);
    QList<QPair<QLabel *, QWidget *>> pairs;
    QList<int> spans;
    for (const Entry &e : entries) {
        // A null label tells LayOutEditors that the editor shares the place before it. Pairs and
        // spans match by index, so both lists grow together.
        pairs.append({e.samePlace ? nullptr : new QLabel(&panel), new QLineEdit(&panel)});
        spans.append(e.span);
    }
    const int next = LayOutEditors(grid, pairs, spans, across, firstRow);
    QStringList places;
    for (const auto &p : pairs) {
        int row = 0, column = 0, rows = 0, columns = 0;
        // The position is looked up by widget, which also works when two editors stand in the same
        // cell.
        grid->getItemPosition(grid->indexOf(p.second), &row, &column, &rows, &columns);
        places << QStringLiteral("%1,%2,%3").arg(row).arg(column).arg(columns);
    }
    // The returned next row goes at the end of the list, so one comparison covers it along with
    // the places.
    places << QStringLiteral("next %1").arg(next);
    return places;
}

} // namespace

Q_DECLARE_METATYPE(QList<Entry>)

class TestEditorLayout : public QObject {
    Q_OBJECT
private slots:
    void places_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<QStringList>("places");
        // A place is two grid columns, label then editor, so the editors stand in columns 1, 3 and
        // 5. The fourth wraps to row 1, which makes 2 the next free row.
        QTest::newRow("three across, a second row")
            << QList<Entry>{{}, {}, {}, {}} << 3 << 0 << QStringList{"0,1,1", "0,3,1", "0,5,1", "1,1,1", "next 2"};
        QTest::newRow("after the window's own rows") << QList<Entry>{{}, {}} << 2 << 1
                                                     << QStringList{"1,1,1", "1,3,1", "next 2"};
        // An editor of span n covers 2n - 1 columns, as the first column is its label's: span 2
        // gives 3. Row 0 has only one place left, so it moves to row 1 and fills it.
        QTest::newRow("a wide editor starts a row when it does not fit")
            << QList<Entry>{{}, {.span = 2}, {}} << 2 << 0 << QStringList{"0,1,1", "1,1,3", "2,1,1", "next 3"};
        // Two across cuts the span of 5 to 2, which gives the same 3 columns.
        QTest::newRow("a span wider than a row takes the row")
            << QList<Entry>{{.span = 5}, {}} << 2 << 0 << QStringList{"0,1,3", "1,1,1", "next 2"};
        // The sharing editor repeats 0,3,1 and uses up no place, so the fourth begins row 1.
        QTest::newRow("one place for two editors")
            << QList<Entry>{{}, {}, {.samePlace = true}, {}} << 2 << 0
            << QStringList{"0,1,1", "0,3,1", "0,3,1", "1,1,1", "next 2"};
        // The second editor's own span is 1, yet it takes the full width of the place it shares.
        QTest::newRow("sharing a wide place") << QList<Entry>{{.span = 2}, {.samePlace = true}} << 2 << 0
                                              << QStringList{"0,1,3", "0,1,3", "next 1"};
        // With no editors the first row comes back unchanged.
        QTest::newRow("nothing to place") << QList<Entry>{} << 2 << 4 << QStringList{"next 4"};
    }
    void places()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(int, across);
        QFETCH(int, firstRow);
        QFETCH(QStringList, places);
        QCOMPARE(layOut(entries, across, firstRow), places);
    }

    // A column described without a caption takes an audit column's caption; a
    // caption given stays, other columns stay without one.
    void auditCaptions_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("caption");
        QTest::newRow("creator") << "CREATE_NAME" << "" << "建档人员";
        QTest::newRow("created") << "CREATE_DATE" << "" << "建档日期";
        QTest::newRow("editor") << "EDIT_NAME" << "" << "修改人员";
        QTest::newRow("edited") << "EDIT_DATE" << "" << "修改日期";
        QTest::newRow("verifier") << "VERIFY_NAME" << "" << "审核人员";
        QTest::newRow("verified") << "VERIFY_DATE" << "" << "审核日期";
        QTest::newRow("a caption given stays") << "CREATE_NAME" << "录入人" << "录入人";
        QTest::newRow("not an audit column") << "NOTE" << "" << "";
        // The comparison is case-sensitive: a lower-case name gets no caption.
        QTest::newRow("matched by exact name") << "create_name" << "" << "";
    }
    void auditCaptions()
    {
        QFETCH(QString, field);
        QFETCH(QString, given);
        QFETCH(QString, caption);
        TFieldsDataArray fields{{.FieldName = field, .Caption = given}};
        // Fills the array in place, so the result is read from the same field.
        FillAuditCaptions(fields);
        QCOMPARE(fields.first().Caption, caption);
    }
};

// The labels and editors are widgets and need an application object, which this macro creates.
QTEST_MAIN(TestEditorLayout)
#include "tst_editorlayout.moc"
