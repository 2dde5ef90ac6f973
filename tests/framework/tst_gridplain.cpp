/*
 * Checks how a TKQDBGrid presents memo and picture fields: memo text is cut to fit its cell,
 * pictures are stretched over theirs, and a click opens one shared popup on the field. Notes wires
 * a dataset, a data source and a grid together; the tests pass cells to CellClick and then look at
 * the popup through TFormMemo::instance(false). Because that window is shared, it is closed after
 * each test so that none starts with it open.
 */
#include "TestSupport.h"
#include "DBControls.h"
#include "DataSource.h"
#include "Dataset.h"
#include "DatasetTableModel.h"
#include "KQDBGridUnit.h"

#include <QBuffer>
#include <QHeaderView>
#include <QImage>

using namespace velmora;
using namespace velmora::test;

namespace {

// PNG is lossless, so the pure red survives the round trip and the painted cell can be compared
// with an exact colour.
QByteArray redPicture()
{
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A record list with two memo fields and a picture, in memory.
struct Notes {
    // Members are destroyed in reverse order, so the grid goes before the source it points to, and
    // the source before its dataset.
    Dataset ds;
    DataSource src;
    TKQDBGrid grid;

    Notes()
    {
        ds.defineField("ID", FieldType::String, 10);
        ds.defineField("NOTE", FieldType::Memo);
        ds.defineField("REMARK", FieldType::Memo);
        ds.defineField("PIC", FieldType::Blob);
        ds.open();
        for (int i = 1; i <= 3; ++i) {
            ds.append();
            ds.fieldByName("ID")->setValue(QString("R%1").arg(i));
            ds.fieldByName("NOTE")->setValue(QString("第%1条说明，内容较长，需要在单元格里截短显示").arg(i));
            ds.fieldByName("REMARK")->setValue(QString("备注%1").arg(i));
            ds.fieldByName("PIC")->setValue(redPicture());
            ds.post();
        }
        // After the loop the cursor stands on R3; this puts it back on R1, the record of row 0
        // that the tests click.
        ds.first();
        // Only NOTE gets a label, so the popup's title can be checked both with a label and, for
        // REMARK, with the bare field name.
        ds.fieldByName("NOTE")->setDisplayLabel("说明");
        src.setDataset(&ds);
        grid.setDataSource(&src);
        grid.resize(600, 200);
    }
    // The column is looked up by field name, so the tests don't depend on the order in which the
    // grid lists its fields.
    QModelIndex cell(int row, const QString &field) const
    {
        return grid.model()->index(row, grid.tableModel()->columnOf(field));
    }
};

} // namespace

class TestGridPlain : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        if (TFormMemo *f = TFormMemo::instance(false))
            f->close();
    }

    void shortenedMemo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cellWidth");
        QTest::newRow("short text that fits loses its last character") << "abc" << 300;
        QTest::newRow("long text cut to the cell") << QString(200, QChar('x')) << 80;
        QTest::newRow("empty") << "" << 80;
        // 3 pixels less 2 and the dots is below zero, which exercises the lower bound of 2 on the
        // room for text.
        QTest::newRow("narrow cell") << "说明文字" << 3;
    }
    void shortenedMemo()
    {
        QFETCH(QString, text);
        QFETCH(int, cellWidth);
        const QFontMetrics fm(QApplication::font());
        const QString shown = TKQDBGrid::shortenedMemo(text, fm, cellWidth);
        QVERIFY(shown.endsWith("..."));
        const QString kept = shown.chopped(3);
        // At least one character is given up even when the whole text would fit: "abc" in 300
        // pixels becomes "ab...", and empty text gives just the dots.
        QVERIFY(text.isEmpty() ? kept.isEmpty() : kept.size() < text.size());
        QVERIFY(text.startsWith(kept));
        // With dots 9 pixels wide, for example, a cell of 80 leaves 80 - 2 - 9 = 69, and the kept
        // text must be narrower than that.
        const int available = std::max(2, cellWidth - 2 - fm.horizontalAdvance("..."));
        QVERIFY(kept.isEmpty() || fm.horizontalAdvance(kept) < available);
        if (text == "abc")
            QCOMPARE(shown, QString("ab..."));
    }

    // The popup shows the clicked memo; text typed there stays in the record when
    // another memo of the record is clicked; another record closes the popup.
    void memoPopup()
    {
        Notes n;
        n.grid.show();
        n.grid.CellClick(n.cell(0, "NOTE"));
        TFormMemo *form = TFormMemo::instance(false);
        QVERIFY(form);
        QCOMPARE(form->objectName(), QString("FormMemo"));
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowTitle(), QString("说明"));
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!form->DBMemo1->isHidden());
        QVERIFY(form->DBImage1->isHidden());
        QVERIFY(form->DBMemo1->isEnabled());
        QCOMPARE(form->DBMemo1->toPlainText(), n.ds.fieldByName("NOTE")->asString());

        form->DBMemo1->selectAll();
        QTest::keyClicks(form->DBMemo1, "new text");
        // The popup is bound to another field of the same record here, so the typed text has to
        // reach NOTE first; the record stays in Edit, not yet posted.
        n.grid.CellClick(n.cell(0, "REMARK"));
        QCOMPARE(n.ds.state(), DatasetState::Edit);
        QCOMPARE(n.ds.fieldByName("NOTE")->asString(), QString("new text"));
        QCOMPARE(form->windowTitle(), QString("REMARK"));
        QCOMPARE(form->DBMemo1->toPlainText(), QString("备注1"));
        QCOMPARE(form->DBMemo1->dataField(), QString("REMARK"));

        // Another record: the popup is closed and bound to nothing.
        n.ds.next();
        // Leaving the record closes the popup and clears its field name; coming back to R1 below
        // still finds the typed text.
        QVERIFY(!form->isVisible());
        QVERIFY(form->DBMemo1->dataField().isEmpty());
        n.ds.first();
        QCOMPARE(n.ds.fieldByName("NOTE")->asString(), QString("new text"));

        // The one window is reused; without MemoEditable the memo only shows the text.
        n.grid.MemoEditable = false;
        n.grid.CellClick(n.cell(0, "NOTE"));
        QCOMPARE(TFormMemo::instance(false), form);
        QVERIFY(form->isVisible());
        QVERIFY(!form->DBMemo1->isEnabled());
        QCOMPARE(form->DBMemo1->toPlainText(), QString("new text"));
    }

    void pictureCells()
    {
        Notes n;
        // A column of 60 pixels is far wider than the 8 by 4 picture, so red at both corners is
        // possible only if it is stretched.
        n.grid.horizontalHeader()->resizeSection(n.cell(0, "PIC").column(), 60);
        n.grid.show();
        // Stretched over the whole cell.
        const QImage img = n.grid.grab().toImage();
        const QRect r = n.grid.visualRect(n.cell(1, "PIC"));
        // visualRect counts from the viewport, while the grabbed image also holds the headers, so
        // cell points must be shifted by the viewport's origin.
        const QPoint origin = n.grid.viewport()->mapTo(&n.grid, QPoint(0, 0));
        QCOMPARE(img.pixelColor(origin + r.topLeft() + QPoint(1, 1)), QColor(255, 0, 0));
        QCOMPARE(img.pixelColor(origin + r.bottomRight() - QPoint(2, 2)), QColor(255, 0, 0));

        // A click shows the picture, not the memo, and leaves the record as it is.
        n.grid.CellClick(n.cell(0, "PIC"));
        TFormMemo *form = TFormMemo::instance(false);
        QVERIFY(form->isVisible());
        QVERIFY(form->DBMemo1->isHidden());
        QVERIFY(!form->DBImage1->isHidden());
        QCOMPARE(form->DBImage1->dataField(), QString("PIC"));
        QCOMPARE(n.ds.state(), DatasetState::Browse);
        // Another field: no popup.
        form->close();
        // The popup was closed just before, so a visible one here could only come from this click.
        n.grid.CellClick(n.cell(0, "ID"));
        QVERIFY(!form->isVisible());
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
VELMORA_TEST_MAIN(TestGridPlain)
#include "tst_gridplain.moc"
