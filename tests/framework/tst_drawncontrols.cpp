/*
 * Drives the drawn controls with synthetic mouse and key input, renders them with grab(), and
 * compares single pixels, geometry and signal counts with expected values. Methods ending in _data
 * fill a table, and QtTest runs the method of the same name once per row, which reads its cells
 * back with QFETCH. The tests build their own controls, so they share no widget state; only
 * webLabel changes something global, the desktop's URL handler, and removes it again. A grab works
 * on a widget that was not shown, while the tests of keyboard accelerators and focus show a window
 * and wait until it is active.
 */
#include "TestSupport.h"
#include "KQ3DLABELUnit.h"
#include "KQButtonUnit.h"
#include "KQEditUnit.h"
#include "KQLEditUnit.h"
#include "KQPanelUnit.h"
#include "WebLabel.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QUrl>

using namespace velmora;
using namespace velmora::test;

// Registers the two enums as metatypes so that they can be cells of a test table: the style column
// of buttonBevel and the type column of labelAutoSize.
Q_DECLARE_METATYPE(velmora::TButtonBevel)
Q_DECLARE_METATYPE(velmora::TDrawType)

// Receives the addresses a web label opens instead of the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in the order of opening. webLabel compares the whole list, so an address opened twice
    // fails as well as a wrong one.
    QList<QUrl> urls;
public slots:
    // Has to stay a slot taking one QUrl: QDesktopServices is given only the name "open" and finds
    // the method through the meta-object system.
    void open(const QUrl &url) { urls.append(url); }
};

// QtTest runs the private slots in the order of their declaration, so a new test must be declared
// among them to run.
class TestDrawnControls : public QObject {
    Q_OBJECT
private slots:
    void panelShadowWidth_data()
    {
        // One value above the range, one below and one inside: 15 is stored as 10, -1 as 0, and 7
        // is kept.
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("stored");
        QTest::newRow("15") << 15 << 10;
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("7") << 7 << 7;
    }
    void panelShadowWidth()
    {
        QFETCH(int, set);
        QFETCH(int, stored);
        TKQPanel p;
        // Compared before anything is set, so this is the size the constructor gives.
        QCOMPARE(p.size(), QSize(185, 41));
        p.setShadowWidth(set);
        QCOMPARE(p.ShadowWidth(), stored);
        // Children stay on the face, off the shadow.
        QCOMPARE(p.contentsRect(), p.faceRect());
    }

    void panelPainting()
    {
        TKQPanel p;
        // The panel is 41 high, so a shadow of 4 leaves rows 0 to 36 for the face. Row 36 (height
        // - 5) then carries the lower bevel line and row 39 (height - 2) lies in the shadow.
        p.setShadowWidth(4);
        p.setCaption("标题");
        const QImage img = p.grab().toImage();
        // Shadow at the bottom right, the face elsewhere, the raised bevel on top.
        QCOMPARE(img.pixelColor(p.width() - 2, p.height() - 2), p.ShadowColor());
        // This point has to stay inside the bevel and clear of the caption, or the pixel would not
        // show the plain face colour.
        QCOMPARE(img.pixelColor(10, 10), p.FaceColor());
        QCOMPARE(img.pixelColor(10, 0), p.Color_High());
        QCOMPARE(img.pixelColor(10, p.height() - 5), p.Color_Low());
        // Lowering swaps the bevel colours: the pixel at the top that had the high colour above
        // must now have the low one.
        p.setBorderLine(blLowered);
        const QImage low = p.grab().toImage();
        QCOMPARE(low.pixelColor(10, 0), p.Color_Low());
    }

    // Raised when pressed equals lowered style: a lowered button is sunken when up.
    void buttonBevel_data()
    {
        QTest::addColumn<TButtonBevel>("style");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("raised");
        QTest::newRow("raised up") << bbRaised << false << true;
        QTest::newRow("raised pressed") << bbRaised << true << false;
        QTest::newRow("lowered up") << bbLowered << false << false;
        QTest::newRow("lowered pressed") << bbLowered << true << true;
    }
    void buttonBevel()
    {
        QFETCH(TButtonBevel, style);
        QFETCH(bool, pressed);
        QFETCH(bool, raised);
        TKQButton b;
        QCOMPARE(b.size(), QSize(75, 25));
        b.setColor(QColor(100, 120, 140));
        b.setBevelStyle(style);
        // The release comes only after the grab, so the picture shows the button while it is held
        // down.
        if (pressed)
            QTest::mousePress(&b, Qt::LeftButton);
        QCOMPARE(b.State(), pressed ? bsDown : bsUp);
        const QImage img = b.grab().toImage();
        // The expected edge colours are derived from the button's own colour, so another colour in
        // setColor needs no new numbers here.
        const QColor light = TKQButton::lightOf(b.Color());
        const QColor dark = TKQButton::darkOf(b.Color());
        // Column 5 keeps away from the corners, where the light and the dark edges meet.
        QCOMPARE(img.pixelColor(5, 0), raised ? light : dark);
        QCOMPARE(img.pixelColor(5, b.height() - 1), raised ? dark : light);
        if (pressed)
            QTest::mouseRelease(&b, Qt::LeftButton);
    }

    void buttonInput()
    {
        TKQButton b;
        b.setCaption("&Add");
        // The spy counts across the whole enabled part, so each expected number builds on the one
        // before: 1 after the mouse, 2 after Space, 3 after Return, 4 after Alt+A.
        QSignalSpy clicks(&b, &TKQButton::clicked);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QTest::mouseClick(&b, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        QTest::keyPress(&b, Qt::Key_Space);
        // Space lowers the button on the press and clicks on the release. Return clicks on its
        // release alone, which is why no press is sent for it below.
        QCOMPARE(b.State(), bsDown);
        QTest::keyRelease(&b, Qt::Key_Space);
        QCOMPARE(b.State(), bsUp);
        QCOMPARE(clicks.count(), 2);
        QTest::keyRelease(&b, Qt::Key_Return);
        QCOMPARE(clicks.count(), 3);
        // The caption's accelerator.
        QVERIFY(QTest::qWaitForWindowActive(&b));
        // The ampersand in "&Add" makes this Alt+A. Qt delivers shortcuts only in the active
        // window, hence the wait before it.
        QTest::keyClick(&b, Qt::Key_A, Qt::AltModifier);
        QCOMPARE(clicks.count(), 4);
        // Starts again from zero, so that the count below covers the disabled button alone.
        clicks.clear();

        // Disabled: an engraved caption, and neither Space nor Enter click.
        b.setEnabled(false);
        QCOMPARE(b.State(), bsDisabled);
        QTest::keyPress(&b, Qt::Key_Space);
        QTest::keyRelease(&b, Qt::Key_Space);
        QTest::keyRelease(&b, Qt::Key_Return);
        QTest::mouseClick(&b, Qt::LeftButton);
        QTest::keyClick(&b, Qt::Key_A, Qt::AltModifier);
        QCOMPARE(clicks.count(), 0);
        const QImage img = b.grab().toImage();
        const QColor light = TKQButton::lightOf(b.Color());
        const QColor dark = TKQButton::darkOf(b.Color());
        bool sawLight = false, sawDark = false;
        // Leaves out the bevel and one pixel more on each side. The bevel uses the same light and
        // dark colours and would satisfy the search without any engraved caption.
        const int m = b.BevelSize() + 1;
        for (int y = m; y < img.height() - m; ++y)
            for (int x = m; x < img.width() - m; ++x) {
                // The flags gather over the whole inner area because the place of the glyphs
                // depends on the font; engraving needs both colours to turn up.
                sawLight |= img.pixelColor(x, y) == light;
                sawDark |= img.pixelColor(x, y) == dark;
            }
        QVERIFY(sawLight && sawDark);
    }

    void buttonLimits()
    {
        TKQButton b;
        // Values under the lowest allowed one are raised to it: a bevel of 0 becomes 1, a spacing
        // of -3 becomes 0.
        b.setBevelSize(0);
        QCOMPARE(b.BevelSize(), 1);
        b.setSpacing(-3);
        QCOMPARE(b.Spacing(), 0);
        QPixmap pic(40, 30);
        pic.fill(Qt::blue);
        b.setPicture(pic);
        b.setStyle(b.Style() | bsAutoSize);
        // Forces a paint without showing the button, so the size is read after the new picture and
        // style have been through one.
        b.grab();
        // The picture's 40 by 30 plus one pixel of bevel on each side; no caption is set, so
        // nothing else adds to it.
        QCOMPARE(b.size(), QSize(42, 32));
    }

    // Auto size adds the shadow allowance: |indent| for a shadow, else 2.
    void labelAutoSize_data()
    {
        QTest::addColumn<TDrawType>("type");
        QTest::addColumn<int>("indent");
        QTest::addColumn<int>("extra");
        QTest::newRow("shadow 4") << dtShadow << 4 << 4;
        QTest::newRow("shadow -6") << dtShadow << -6 << 6;
        // The types without a shadow get an indent of 4 as well, to show that it leaves their
        // allowance at 2.
        QTest::newRow("raised") << dtLightRaised << 4 << 2;
        QTest::newRow("heavy inset") << dtHeavyInsert << 4 << 2;
    }
    void labelAutoSize()
    {
        QFETCH(TDrawType, type);
        QFETCH(int, indent);
        QFETCH(int, extra);
        TKQ3DLabel l;
        QCOMPARE(l.DrawType(), dtLightRaised);
        l.setCaption("房产项目管理");
        l.setDrawType(type);
        l.setShadowIndent(indent);
        // The text's extent depends on the installed fonts, so the size is compared with
        // textSize() and not with fixed numbers.
        QCOMPARE(l.size(), l.textSize() + QSize(extra, extra));
        // Outside -50..50 an indent is ignored.
        l.setShadowIndent(51);
        // The earlier value stays; 51 is not cut down to 50, unlike the panel's shadow width,
        // which is clamped.
        QCOMPARE(l.ShadowIndent(), indent);
    }

    void labelKeepsRightEdge()
    {
        QWidget parent;
        auto *l = new TKQ3DLabel(&parent);
        l->setAlignment(Qt::AlignRight);
        l->setGeometry(100, 10, 50, 18);
        l->setCaption("一个更长的标题文字");
        // QRect::right() is left + width - 1, so 100 + 50 - 1 = 149. A right-aligned label that
        // grows has to move its left edge.
        QCOMPARE(l->geometry().right(), 149);
        // Proves that the label really grew; with a caption fitting into 50 pixels the edge would
        // have stayed without any move.
        QVERIFY(l->width() > 50);
    }

    void labelShadowPainted()
    {
        TKQ3DLabel l;
        l.setColor(Qt::white);
        l.setDarkColor(Qt::black);
        QPalette p = l.palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l.setPalette(p);
        l.setDrawType(dtShadow);
        l.setShadowIndent(4);
        l.setCaption("WWW");
        // The text is white on white: only the shadow leaves dark pixels.
        const QImage img = l.grab().toImage();
        // A lightness limit, not an exact black, also lets antialiased shadow pixels count.
        bool dark = false;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark |= img.pixelColor(x, y).lightness() < 100;
        QVERIFY(dark);
    }

    void labelAccelFocusesControl()
    {
        QWidget w;
        auto *l = new TKQ3DLabel(&w);
        auto *e = new TKQEdit(&w);
        e->move(0, 30);
        auto *other = new TKQEdit(&w);
        other->move(0, 60);
        l->setCaption("名称(&N)");
        l->setFocusControl(e);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Focus starts in the other field, so the first one can gain it only through the label's
        // accelerator.
        other->setFocus();
        QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
        QVERIFY(e->hasFocus());
    }

    void webLabel()
    {
        TWebLabel l;
        QVERIFY(l.text().startsWith("mailto:"));
        QCOMPARE(l.fontColor(), QColor(0, 0, 255));
        QCOMPARE(l.ClickColor(), QColor(Qt::red));
        QSignalSpy errors(&l, &TWebLabel::OnErrorLoading);
        UrlCatcher catcher;
        // Links to this scheme now go to the catcher, so the test opens nothing on the desktop;
        // the unset call below ends that.
        QDesktopServices::setUrlHandler("velmora-test", &catcher, "open");
        l.setURLAdd("velmora-test://room/1");
        QTest::mousePress(&l, Qt::LeftButton);
        // The click colour lasts only while the button is held; the release brings back the normal
        // blue, and the address has been opened by then.
        QCOMPARE(l.fontColor(), QColor(Qt::red));
        QTest::mouseRelease(&l, Qt::LeftButton);
        QCOMPARE(l.fontColor(), QColor(0, 0, 255));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl("velmora-test://room/1")});
        QCOMPARE(errors.count(), 0);
        // An address that cannot be opened.
        l.setURLAdd("");
        QTest::mouseClick(&l, Qt::LeftButton);
        QCOMPARE(errors.count(), 1);
        // The first index picks the emitted signal, the second its argument, here the message.
        QCOMPARE(errors.at(0).at(0).toString(), QString("Unable to load browser"));
        QDesktopServices::unsetUrlHandler("velmora-test");

        QSignalSpy hovers(&l, &TWebLabel::OnHover);
        // Hovering is off until setEnableHover, so this move must raise no signal.
        QTest::mouseMove(&l, QPoint(2, 2));
        QCOMPARE(hovers.count(), 0);
        l.setEnableHover(true);
        // Built by hand and sent straight to the label, so it arrives at once, whatever the
        // platform does with the cursor over a widget that is not shown.
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), l.mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&l, &move);
        QCOMPARE(hovers.count(), 1);
        QCOMPARE(l.fontColor(), l.HoverColor());
    }

    // Every control painted in one small window; VELMORA_SCREENSHOT names a PNG to write.
    void gallery()
    {
        QWidget w;
        w.setFont(QFont("WenQuanYi Micro Hei", 9));
        w.setWindowTitle("控件");
        // The controls below are created without a parent. Adding them to this layout makes them
        // children of w, which deletes them at the end of the test.
        auto *g = new QGridLayout(&w);
        auto *title = new TKQ3DLabel;
        title->setCaption("房间资料录入");
        title->setDrawType(dtShadow);
        title->setShadowIndent(2);
        QFont big = w.font();
        big.setPointSize(14);
        title->setFont(big);
        g->addWidget(title, 0, 0, 1, 2, Qt::AlignHCenter);
        auto *edit = new TKQEdit;
        edit->setText("普通文字");
        auto *money = new TKQLComboEdit;
        money->setEditType(etFloat);
        money->setButtonCaption("元");
        money->setButtonWidth(26);
        money->setButtonColor(Qt::white);
        money->setText("1234.50");
        auto *area = new TKQLComboEdit;
        area->setButtonCaption("平米");
        area->setButtonWidth(30);
        area->setText("89.20");
        auto *pick = new TKQComboEdit;
        pick->setGlyphKind(gkEllipsis);
        pick->setButtonWidth(19);
        pick->setText("2026-12-21");
        auto *drop = new TKQComboEdit;
        drop->setGlyphKind(gkDropDown);
        drop->setText("已售");
        auto *combo = new TKQComboBox;
        combo->addItems({"初始状态", "中间状态", "完成状态"});
        auto *list = new TKQListBox;
        list->addItems({"一号楼", "二号楼"});
        list->setMaximumHeight(44);
        const QStringList names = {"文字", "金额", "面积", "日期", "状态", "组合", "列表"};
        // Runs parallel to names: entry i of both goes to grid row i + 1, below the title in row
        // 0. A new control needs an entry in each, a higher loop bound and later rows for the
        // panel, the buttons and the web label.
        QWidget *ctl[] = {edit, money, area, pick, drop, combo, list};
        for (int i = 0; i < 7; ++i) {
            g->addWidget(new QLabel(names[i]), i + 1, 0);
            g->addWidget(ctl[i], i + 1, 1);
        }
        auto *panel = new TKQPanel;
        panel->setCaption("销售控制");
        panel->setMinimumHeight(41);
        g->addWidget(panel, 8, 0, 1, 2);
        auto *ok = new TKQButton;
        ok->setCaption("确定(&O)");
        auto *off = new TKQButton;
        off->setCaption("删除(&D)");
        off->setEnabled(false);
        auto *web = new TWebLabel;
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(ok);
        buttons->addWidget(off);
        buttons->addStretch(1);
        g->addLayout(buttons, 9, 0, 1, 2);
        g->addWidget(web, 10, 0, 1, 2);
        w.resize(300, 420);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // One editor gets the focus, and pending events are handled before the grab, so that the
        // picture shows its focused look.
        pick->setFocus();
        QCoreApplication::processEvents();
        const QPixmap shot = w.grab();
        QVERIFY(!shot.isNull());
        const QString path = qEnvironmentVariable("VELMORA_SCREENSHOT");
        if (!path.isEmpty())
            QVERIFY(shot.save(path));
    }
};

VELMORA_TEST_MAIN(TestDrawnControls)
#include "tst_drawncontrols.moc"
