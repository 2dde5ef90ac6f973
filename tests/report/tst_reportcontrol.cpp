// The template grid control as the designer uses it: mouse selection, border
// drags, in-place editing, and what it draws at 100 % and 50 %.
#include "ReportFixture.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;

namespace {

void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}
void press(QWidget *w, QPoint pos, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, m);
}
void drag(QWidget *w, QPoint pos, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, m);
}
void hover(QWidget *w, QPoint pos)
{
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}
void release(QWidget *w, QPoint pos, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, m);
}
void click(QWidget *w, QPoint pos, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    press(w, pos, m);
    release(w, pos, m);
}
void doubleClick(QWidget *w, QPoint pos)
{
    click(w, pos);
    mouse(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    release(w, pos);
}

QPoint centre(const TReportCell *c)
{
    return QPoint((c->CellRect.left + c->CellRect.right) / 2, (c->CellRect.top + c->CellRect.bottom) / 2);
}

QImage picture(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void save(const QImage &img, const QString &name)
{
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(img.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// A small viewer window: a template file opened in the control, in a scroll area.
class TemplateViewer : public QWidget {
public:
    explicit TemplateViewer(const QString &file)
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(file, this));
        auto *area = new QScrollArea(this);
        area->setBackgroundRole(QPalette::Dark);
        control = new TReportControl;
        area->setWidget(control);
        layout->addWidget(area);
        control->LoadFromFile(file);
        resize(820, 640);
    }
    TReportControl *control = nullptr;
};

} // namespace

class TestReportControl : public QObject {
    Q_OBJECT
private slots:
    void init() { prompts().clear(); }

    void pressNearABorder()
    {
        TReportControl c;
        c.show();
        c.NewTable(2, 1);
        TReportCell *left = cellAt(c, 0, 0);
        TReportCell *right = cellAt(c, 0, 1);
        const int border = right->CellLeft;
        const int y = centre(left).y();
        const int leftWidth = left->CellWidth;
        const int rightEdge = right->CellRect.right;
        // Two pixels right of the border selects the right-hand cell.
        click(&c, QPoint(border + 2, y));
        QCOMPARE(c.SelectedCells, QList<TReportCell *>{right});
        QCOMPARE(left->CellWidth, leftWidth);
        // The sizing cursor shows on the right-hand side of the border only.
        hover(&c, QPoint(border + 2, y));
        QCOMPARE(c.cursor().shape(), Qt::SizeHorCursor);
        hover(&c, QPoint(border - 2, y));
        QCOMPARE(c.cursor().shape(), Qt::IBeamCursor);
        hover(&c, QPoint(centre(left).x(), left->CellRect.top + 1));
        QCOMPARE(c.cursor().shape(), Qt::SizeVerCursor);
        hover(&c, QPoint(5, 5));
        QCOMPARE(c.cursor().shape(), Qt::ArrowCursor);
        // Two pixels left of it drags the border; the right-hand edge stays.
        QSignalSpy downs(&c, &TReportControl::mouseDown);
        press(&c, QPoint(border - 2, y));
        QCOMPARE(downs.count(), 0); // the host hears of the press once it is tracked
        drag(&c, QPoint(border + 30, y));
        release(&c, QPoint(border + 30, y));
        QCOMPARE(downs.count(), 1);
        QCOMPARE(left->CellWidth, leftWidth + 30);
        QCOMPARE(right->CellLeft, border + 30);
        QCOMPARE(right->CellRect.right, rightEdge);
    }

    void columnDragLimits_data()
    {
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("width");
        QTest::newRow("far right") << 700 << 90;
        QTest::newRow("far left") << 0 << 10;
        QTest::newRow("inside") << 77 + 70 << 70;
    }

    void columnDragLimits()
    {
        QFETCH(int, to);
        QFETCH(int, width);
        TReportControl c;
        c.show();
        c.NewTable(3, 2);
        for (TReportCell *cell : c.allCells())
            cell->SetCellWidth(50);
        c.UpdateLines();
        TReportCell *first = cellAt(c, 0, 0);
        const int y = centre(first).y();
        press(&c, QPoint(first->CellRect.right - 1, y));
        drag(&c, QPoint(to, y));
        release(&c, QPoint(to, y));
        // A border keeps 10 pixels from the borders on either side; the whole column moves.
        QCOMPARE(first->CellWidth, width);
        QCOMPARE(cellAt(c, 1, 0)->CellWidth, width);
        QCOMPARE(cellAt(c, 0, 1)->CellWidth, 100 - width);
        QCOMPARE(cellAt(c, 0, 2)->CellLeft, 77 + 100);
    }

    void columnDragBesideABlock()
    {
        TReportControl c;
        c.show();
        c.NewTable(2, 2);
        selectOnly(c, {{0, 1}, {1, 1}});
        c.CombineCells();
        // The drag is bound to the selected lower cell, whose neighbour is covered by the block.
        selectOnly(c, {{1, 0}});
        TReportCell *lower = cellAt(c, 1, 0);
        const QByteArray before = c.SaveToBytes();
        press(&c, QPoint(lower->CellRect.right - 1, centre(lower).y()));
        drag(&c, QPoint(lower->CellRect.right - 60, centre(lower).y()));
        release(&c, QPoint(lower->CellRect.right - 60, centre(lower).y()));
        QCOMPARE(c.SaveToBytes(), before);
        // The whole column moves with the block when nothing binds it.
        c.ClearSelection();
        TReportCell *upper = cellAt(c, 0, 0);
        const int x = upper->CellRect.right - 60;
        press(&c, QPoint(upper->CellRect.right - 1, centre(upper).y()));
        drag(&c, QPoint(x, centre(upper).y()));
        release(&c, QPoint(x, centre(upper).y()));
        QCOMPARE(upper->CellRect.right, x);
        QCOMPARE(lower->CellRect.right, x);
        QCOMPARE(cellAt(c, 0, 1)->CellLeft, x);
        QCOMPARE(cellAt(c, 1, 1)->CellLeft, x);
    }

    void lineHeightDrag()
    {
        TReportControl c;
        c.show();
        c.NewTable(2, 2);
        TReportCell *cell = cellAt(c, 0, 0);
        const int natural = c.Lines.at(0)->LineHeight();
        const int bottom = cell->CellRect.bottom - 1;
        press(&c, QPoint(centre(cell).x(), bottom));
        drag(&c, QPoint(centre(cell).x(), bottom + 40));
        release(&c, QPoint(centre(cell).x(), bottom + 40));
        QCOMPARE(c.Lines.at(0)->DragHeight, bottom + 40 - c.Lines.at(0)->LineTop);
        QCOMPARE(c.Lines.at(1)->LineTop, c.Lines.at(0)->LineTop + c.Lines.at(0)->DragHeight);
        // Never shorter than the content needs (and never less than 5 below its top).
        press(&c, QPoint(centre(cell).x(), cell->CellRect.bottom - 1));
        drag(&c, QPoint(centre(cell).x(), 0));
        release(&c, QPoint(centre(cell).x(), 0));
        QCOMPARE(c.Lines.at(0)->DragHeight, 5);
        QCOMPARE(c.Lines.at(0)->LineHeight(), natural);
    }

    void selection()
    {
        TReportControl c;
        c.show();
        c.NewTable(3, 3);
        selectOnly(c, {{0, 1}, {1, 1}});
        c.CombineCells();
        TReportCell *owner = cellAt(c, 0, 1);
        c.ClearSelection();
        click(&c, centre(cellAt(c, 0, 0)));
        QCOMPARE(c.SelectedCells.size(), 1);
        // Shift adds; Ctrl + Shift starts anew.
        click(&c, centre(cellAt(c, 2, 2)), Qt::ShiftModifier);
        QCOMPARE(c.SelectedCells.size(), 2);
        QCOMPARE(c.CurrentCell, cellAt(c, 2, 2));
        QCOMPARE(c.LastSelectedCell, cellAt(c, 2, 2));
        click(&c, centre(cellAt(c, 2, 0)), Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(c.SelectedCells, QList<TReportCell *>{cellAt(c, 2, 0)});
        // A click on the covered part of a block selects its owner.
        click(&c, centre(cellAt(c, 1, 1)) + QPoint(0, 5));
        QCOMPARE(c.SelectedCells, QList<TReportCell *>{owner});
        // A drag across the block selects its owner once.
        press(&c, centre(cellAt(c, 0, 0)));
        drag(&c, centre(cellAt(c, 1, 2)));
        drag(&c, centre(cellAt(c, 2, 2)));
        release(&c, centre(cellAt(c, 2, 2)));
        QCOMPARE(c.SelectedCells.size(), 8);
        QCOMPARE(c.SelectedCells.count(owner), 1);
        // Dragging back unselects what the rectangle left.
        press(&c, centre(cellAt(c, 0, 0)));
        drag(&c, centre(cellAt(c, 2, 2)));
        drag(&c, centre(cellAt(c, 0, 2)));
        release(&c, centre(cellAt(c, 0, 2)));
        QCOMPARE(c.SelectedCells.size(), 3);
        QVERIFY(!c.IsCellSelected(cellAt(c, 2, 2)));
        // A right click selects the cell under the pointer unless it is selected.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, centre(cellAt(c, 2, 0)));
        QApplication::sendEvent(&c, &menu);
        QCOMPARE(c.SelectedCells, QList<TReportCell *>{cellAt(c, 2, 0)});
        c.SelectCell(cellAt(c, 2, 1));
        QContextMenuEvent again(QContextMenuEvent::Mouse, centre(cellAt(c, 2, 0)));
        QApplication::sendEvent(&c, &again);
        QCOMPARE(c.SelectedCells.size(), 2);
        QCOMPARE(c.CurrentLogFont, cellAt(c, 2, 1)->LogFont);
    }

    void pressOnAZoomedControl()
    {
        TReportControl c;
        c.show();
        c.NewTable(2, 2);
        c.SetScale(75);
        QCOMPARE(c.width(), 569);
        QSignalSpy downs(&c, &TReportControl::mouseDown);
        click(&c, QPoint(100, 100));
        QCOMPARE(c.ReportScale, 100);
        QCOMPARE(c.width(), 758);
        QVERIFY(c.SelectedCells.isEmpty());
        QCOMPARE(downs.count(), 0);
    }

    void inPlaceEditing()
    {
        TReportControl c;
        c.show();
        c.NewTable(2, 2);
        TReportCell *cell = cellAt(c, 0, 0);
        TReportCell *tall = cellAt(c, 0, 1);
        tall->SetCellText(QStringLiteral("1\r\n2\r\n3\r\n4"));
        c.UpdateLines();
        doubleClick(&c, centre(cell));
        QVERIFY(c.EditWindow);
        QCOMPARE(c.EditingCell, cell);
        QCOMPARE(c.EditWindow->geometry(), cell->TextRect.toQRect());
        // Chinese through the input method reaches the cell at once.
        QInputMethodEvent compose;
        compose.setCommitString(QStringLiteral("合同"));
        QApplication::sendEvent(c.EditWindow, &compose);
        QCOMPARE(cell->CellText, QStringLiteral("合同"));
        // The text is centred in the tall line; a second typed line makes the cell
        // taller and the editor follows the text rectangle.
        const TRect before = cell->TextRect;
        const int line0 = c.Lines.at(0)->LineHeight();
        QTest::keyClick(c.EditWindow, Qt::Key_Return);
        QTest::keyClicks(c.EditWindow, QStringLiteral("ab"));
        QCOMPARE(cell->CellText, QStringLiteral("合同\r\nab"));
        QVERIFY(cell->TextRect.height() > before.height());
        QCOMPARE(c.EditWindow->geometry(), cell->TextRect.toQRect());
        QCOMPARE(c.Lines.at(0)->LineHeight(), line0);
        // Typing past the line's height makes the line taller.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(c.EditWindow, Qt::Key_Return);
            QTest::keyClicks(c.EditWindow, QStringLiteral("x"));
        }
        QVERIFY(c.Lines.at(0)->LineHeight() > line0);
        QCOMPARE(c.Lines.at(1)->LineTop, c.Lines.at(0)->LineTop + c.Lines.at(0)->LineHeight());
        QCOMPARE(c.EditWindow->geometry(), cell->TextRect.toQRect());
        // A press elsewhere ends the editing; the text stays.
        click(&c, centre(cellAt(c, 1, 1)));
        QCOMPARE(c.EditWindow, nullptr);
        QCOMPARE(c.EditingCell, nullptr);
        QVERIFY(cell->CellText.startsWith(QStringLiteral("合同\r\nab\r\nx")));
    }

    void narrowCellsAreNotEdited_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("edited");
        QTest::newRow("10 pixels") << 10 << false;
        QTest::newRow("11 pixels") << 11 << true;
    }

    void narrowCellsAreNotEdited()
    {
        QFETCH(int, width);
        QFETCH(bool, edited);
        TReportControl c;
        c.show();
        c.NewTable(2, 1);
        TReportCell *cell = cellAt(c, 0, 0);
        cell->SetCellWidth(width);
        c.UpdateLines();
        doubleClick(&c, QPoint(cell->CellLeft + 4, centre(cell).y()));
        QCOMPARE(c.EditWindow != nullptr, edited);
    }

    void drawing()
    {
        TReportControl c;
        c.show();
        c.NewTable(3, 2);
        TReportCell *bare = cellAt(c, 0, 2);
        bare->LeftLine = bare->TopLine = bare->RightLine = bare->BottomLine = false;
        TReportCell *cross = cellAt(c, 0, 1);
        cross->Diagonal = 0x101;
        TReportCell *filled = cellAt(c, 1, 0);
        filled->SetBackColor(0x00FFFF); // yellow
        c.UpdateLines();
        QImage img = picture(&c);
        const QRgb guide = qRgb(192, 192, 192);
        const QRgb black = qRgb(0, 0, 0);
        // Design guides where a cell has no border (right and bottom), black elsewhere.
        QCOMPARE(img.pixel(bare->CellRect.right, centre(bare).y()), guide);
        QCOMPARE(img.pixel(centre(bare).x(), bare->CellRect.bottom), black); // the next line's top border
        QCOMPARE(img.pixel(bare->CellRect.left, centre(bare).y()), black);   // its neighbour's right border
        QCOMPARE(img.pixel(centre(bare).x(), bare->CellRect.top), guide);    // first line: top guide
        QCOMPARE(img.pixel(centre(cross)), black);
        QCOMPARE(img.pixel(centre(filled)), qRgb(255, 255, 0));
        // The preview shows what prints: no guides.
        c.PreviewMode = true;
        img = picture(&c);
        QCOMPARE(img.pixel(bare->CellRect.right, centre(bare).y()), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(centre(bare).x(), bare->CellRect.top), qRgb(255, 255, 255));
        // A selected cell is drawn inverted in the designer, plainly in the preview.
        c.SelectCell(filled);
        QCOMPARE(picture(&c).pixel(centre(filled)), qRgb(255, 255, 0));
        c.PreviewMode = false;
        QCOMPARE(picture(&c).pixel(centre(filled)), qRgb(0, 0, 255));
    }

    void drawnBlocksAndScales()
    {
        TReportControl c;
        buildReceipt(c);
        c.show();
        QImage full = picture(&c);
        save(full, QStringLiteral("report-template-100"));
        // The merged block is drawn once: no border between its two lines.
        TReportCell *owner = cellAt(c, 4, 0);
        const int between = c.Lines.at(5)->LineTop;
        QCOMPARE(full.pixel(owner->CellRect.left + 3, between), qRgb(255, 255, 255));
        // Its neighbour keeps the border between the lines.
        QCOMPARE(full.pixel(centre(cellAt(c, 4, 2)).x() + 3, between), qRgb(0, 0, 0));
        c.SetScale(50);
        QCOMPARE(c.size(), QSize(379, 519));
        QImage half = picture(&c);
        save(half, QStringLiteral("report-template-50"));
        // The same page at half size: the coloured cell's fill where it belongs.
        const TReportCell *coloured = cellAt(c, 4, 2);
        const QPoint at = centre(coloured) / 2;
        QCOMPARE(half.pixel(at.x(), coloured->CellRect.bottom / 2 - 2), full.pixel(centre(coloured).x(), coloured->CellRect.bottom - 4));
    }

    void cellPictures()
    {
        TReportControl c;
        c.NewTable(2, 1);
        TReportCell *cell = cellAt(c, 0, 0);
        const QString file = tempRoot() + QStringLiteral("/图片.png");
        QVERIFY(samplePicture().save(file));
        QVERIFY(c.LoadCellPicture(cell, file));
        QVERIFY(cell->HasPicture);
        QCOMPARE(c.GetCellPicture(cell).size(), samplePicture().size());
        QVERIFY(!c.LoadCellPicture(cell, tempRoot() + QStringLiteral("/missing.png")));
        QVERIFY(cell->HasPicture);
        // The picture travels in the stream as a BMP image.
        TReportControl back;
        QVERIFY(back.LoadFromBytes(c.SaveToBytes()));
        QCOMPARE(cellAt(back, 0, 0)->Picture.pixelColor(30, 10), QColor(30, 30, 220));
        c.ClearCellPicture(cell);
        QVERIFY(!cell->HasPicture);
        QVERIFY(c.GetCellPicture(cell).isNull());
    }

    void viewerWindow()
    {
        TReportControl source;
        buildReceipt(source);
        const QString file = tempRoot() + QStringLiteral("/viewer.rpt");
        QVERIFY(source.SaveToFile(file));
        TemplateViewer viewer(file);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QCOMPARE(viewer.control->SaveToBytes(), source.SaveToBytes());
        save(picture(&viewer), QStringLiteral("report-viewer"));
    }
};

VELMORA_TEST_MAIN(TestReportControl)
#include "tst_reportcontrol.moc"
