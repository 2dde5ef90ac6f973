// The slot layout of the room grids: settings rows in, geometry out.
#include "SlotLayout.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace velmora;

namespace {

// "FIELD:caption:findtype:order;..." as settings rows.
QList<TSlotFieldRow> rows(const QString &text)
{
    // Empty parts are skipped, so an empty text gives no rows at all, the same as an empty
    // settings table.
    QList<TSlotFieldRow> out;
    for (const QString &r : text.split(';', Qt::SkipEmptyParts)) {
        const QStringList p = r.split(':');
        // value() gives an empty string for a part that is not there, so a short row is still
        // accepted. Neither ':' nor ';' can appear inside a caption here.
        out.append({p.value(0), p.value(1), p.value(2), p.value(3)});
    }
    return out;
}

// "editor=x,y,w" (placed), "editor=parked", "editor=unmoved".
QString placeOf(const TSlotGeometry &g, const QString &editor)
{
    // "absent" means the layout made no entry for the editor. That differs from "unmoved", where
    // the editor is known to the layout but keeps its designed place.
    if (!g.Editors.contains(editor))
        return QStringLiteral("absent");
    const TSlotEditorPlace &e = g.Editors[editor];
    if (e.Parked)
        return QStringLiteral("parked");
    if (!e.Moved)
        return QStringLiteral("unmoved");
    return QStringLiteral("%1,%2,%3").arg(e.Rect.x()).arg(e.Rect.y()).arg(e.Rect.width());
}

// The slots whose captions are visible, as "1,5,33".
QString visibleCaptions(const TSlotGeometry &g)
{
    QStringList s;
    // Slots are numbered from 1, so entry 0 of the list stands for no slot and is passed over.
    for (int k = 1; k < g.Captions.size(); ++k)
        if (g.Captions[k].Visible)
            s << QString::number(k);
    return s.join(',');
}

} // namespace

// Checks LayoutSlots as a plain calculation for two option sets, the entry form and the designer
// preview, and then ApplySlotGeometry on real labels and line edits. The data functions write
// settings in the short text form that rows() reads.
class TestSlotLayout : public QObject {
    Q_OBJECT
private slots:
    void entryForm_data();
    void entryForm();
    void preview_data();
    void preview();
    void blueCaptionsAndTabOrder();
    void appliedToWidgets();
    void workedLayoutCaptions_data();
    void workedLayoutCaptions();
};

// The expected numbers follow a grid of four slots to a row. Columns start at x 75, 286, 497 and
// 708, 211 apart; rows start at y 10 and are 20 apart; a single editor is 135 wide. Slot 7 is
// therefore row 2, column 3, at 497,30. Slot 33 is the note line at 10 + 8 * 20 = 170.
void TestSlotLayout::entryForm_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("expected"); // "editor=place"
    QTest::addColumn<QString>("captions");     // visible caption slots
    QTest::addColumn<int>("noteTop");

    QTest::newRow("empty table") << "" << QStringList{"KQDBEdit_ROOM_TEXT_NOTE=absent"} << "1" << 170;
    QTest::newRow("room number and note: note moves to row 2")
        << "ROOM_ID:房号:T:1;ROOM_TEXT_NOTE:备注:T:33"
        << QStringList{"KQDBEdit_ROOM_ID=75,10,135", "KQDBEdit_ROOM_TEXT_NOTE=75,30,768"} << "1,33" << 30;
    // With slots 3 and 4 free the editor runs to the right edge of the grid: 708 + 135 = 843, and
    // 843 - 286 = 557.
    QTest::newRow("client name with DT is the plain edit")
        << "CLIENT_NAME:客户:DT:2" << QStringList{"KQDBEdit_CLIENT_NAME=286,10,557"} << "1,2" << 170;
    QTest::newRow("text field T parks its picker")
        << "ROOM_TEXT_FIELD1:合同:T:5"
        << QStringList{"KQDBEdit_ROOM_TEXT_FIELD1=75,30,768", "KQDBComboEdit_ROOM_TEXT_FIELD1=parked"} << "1,5" << 170;
    QTest::newRow("text field ES parks its plain edit")
        << "ROOM_TEXT_FIELD1:合同:ES:5"
        << QStringList{"KQDBComboEdit_ROOM_TEXT_FIELD1=75,30,768", "KQDBEdit_ROOM_TEXT_FIELD1=parked"} << "1,5" << 170;
    QTest::newRow("text field D places nothing")
        << "ROOM_TEXT_FIELD1:合同:D:5"
        << QStringList{"KQDBEdit_ROOM_TEXT_FIELD1=absent", "KQDBComboEdit_ROOM_TEXT_FIELD1=absent"} << "1" << 170;
    // The editor gets an entry but no place, and slot 1 keeps its own caption. The order number in
    // the row is not enough to put this field there.
    QTest::newRow("picker text field never in slot 1")
        << "ROOM_TEXT_FIELD2:x:DT:1" << QStringList{"KQDBComboEdit_ROOM_TEXT_FIELD2=unmoved"} << "1" << 170;
    QTest::newRow("salesperson with T places nothing")
        << "SELL_EMPLOYEE_NAME:销售:T:2" << QStringList{"KQDBComboEdit_SELL_EMPLOYEE_NAME=absent"} << "1" << 170;
    // One free slot adds one column step: 135 + 211 = 346. The editor ends at 421, short of slot 7
    // at 497.
    QTest::newRow("client widens over one free slot")
        << "CLIENT_NAME:客户:T:5;BUILD_AREA:面积:T:7"
        << QStringList{"KQDBEdit_CLIENT_NAME=75,30,346", "KQDBEdit_BUILD_AREA=497,30,135"} << "1,5,7" << 170;
    QTest::newRow("client next to a used slot keeps its width")
        << "CLIENT_NAME:客户:T:5;BUILD_AREA:面积:T:6" << QStringList{"KQDBEdit_CLIENT_NAME=75,30,135"} << "1,5,6"
        << 170;
    QTest::newRow("number column never widens")
        << "BUILD_AREA:面积:T:5" << QStringList{"KQDBEdit_BUILD_AREA=75,30,135"} << "1,5" << 170;
    // The caption 未定义 marks its slot as unused although a field sits there. The client name widens
    // over it to 768, the caption of slot 6 stays hidden, and BUILD_AREA is still placed at 286.
    QTest::newRow("free-text caption counts as free")
        << "CLIENT_NAME:客户:T:5;BUILD_AREA:未定义:T:6"
        << QStringList{"KQDBEdit_CLIENT_NAME=75,30,768", "KQDBEdit_BUILD_AREA=286,30,135"} << "1,5" << 170;
    // Slots 13 to 16 are the only unused ones that make up a whole row, so the note goes to row 4:
    // 10 + 3 * 20 = 70.
    QTest::newRow("note moves into a free row 4 between used rows")
        << "ROOM_ID:房号:T:1;BUILD_AREA:a:T:5;INSIDE_AREA:b:T:9;PUBLIC_AREA:c:T:17;CLIENT_NAME:d:T:21;"
           "SELL_DATE:e:D:25;ROOM_NUMBER_FIELD1:f:T:29;ROOM_TEXT_NOTE:备注:T:33"
        << QStringList{"KQDBEdit_ROOM_TEXT_NOTE=75,70,768"} << "1,5,9,17,21,25,29,33" << 70;
    QTest::newRow("every row used: note stays")
        << "ROOM_ID:房号:T:1;BUILD_AREA:a:T:5;INSIDE_AREA:b:T:9;PUBLIC_AREA:c:T:13;CLIENT_NAME:d:T:17;"
           "SELL_DATE:e:D:21;ROOM_NUMBER_FIELD1:f:T:25;ROOM_NUMBER_FIELD2:g:T:29;ROOM_TEXT_NOTE:备注:T:33"
        << QStringList{"KQDBEdit_ROOM_TEXT_NOTE=75,170,768"} << "1,5,9,13,17,21,25,29,33" << 170;
    QTest::newRow("unconfigured note does not move")
        << "ROOM_ID:房号:T:1" << QStringList{"KQDBEdit_ROOM_TEXT_NOTE=absent"} << "1" << 170;
    // A row without an order still creates the editor's entry, but no slot can be worked out, so
    // neither a place nor a caption follows.
    QTest::newRow("empty order binds but does not move")
        << "BUILD_AREA:面积:T:" << QStringList{"KQDBEdit_BUILD_AREA=unmoved"} << "1" << 170;
    QTest::newRow("two rows in one slot: the later caption")
        << "BUILD_AREA:甲:T:6;INSIDE_AREA:乙:T:6"
        << QStringList{"KQDBEdit_BUILD_AREA=286,30,135", "KQDBEdit_INSIDE_AREA=286,30,135"} << "1,6" << 170;
}

void TestSlotLayout::entryForm()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, expected);
    QFETCH(QString, captions);
    QFETCH(int, noteTop);
    const TSlotGeometry g = LayoutSlots(rows(settings), RoomEntrySlotOptions());
    for (const QString &e : expected) {
        // The editor name is put back in front of the computed place, so a failed comparison
        // prints which editor is wrong.
        const QString editor = e.section('=', 0, 0);
        QCOMPARE(editor + '=' + placeOf(g, editor), e);
    }
    QCOMPARE(visibleCaptions(g), captions);
    QCOMPARE(g.NoteTop, noteTop);
    if (settings.isEmpty()) // slot 1 keeps its designed caption until a row captions it
        QCOMPARE(g.Captions[1].Text, QStringLiteral("记录编号"));
    // Comparing with a QByteArray compares the characters, not the pointers. The text must match
    // the row name in the data function exactly, or this check is passed over.
    if (QTest::currentDataTag() == QByteArray("two rows in one slot: the later caption"))
        QCOMPARE(g.Captions[6].Text, QStringLiteral("乙"));
}

void TestSlotLayout::preview_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("expected");
    // The order asks for slot 5 and is ignored for this field, unlike in the entry form.
    QTest::newRow("room number always slot 1") << "ROOM_ID:房号:T:5" << QStringList{"KQDBEdit_ROOM_ID=75,10,135"};
    QTest::newRow("text field DT in slot 7")
        << "ROOM_TEXT_FIELD3:合同:DT:7"
        << QStringList{"KQDBComboEdit_TEXT_FIELD3=497,30,135", "KQDBEdit_TEXT_FIELD3=parked"};
    // Two rows for one field are applied in turn. The second must also undo the parking done by
    // the first, or both editors would end up parked.
    QTest::newRow("switched back to T swaps")
        << "ROOM_TEXT_FIELD3:合同:DT:7;ROOM_TEXT_FIELD3:合同:T:7"
        << QStringList{"KQDBEdit_TEXT_FIELD3=497,30,135", "KQDBComboEdit_TEXT_FIELD3=parked"};
    QTest::newRow("no widening in the preview")
        << "ROOM_TEXT_FIELD9:地址:T:21" << QStringList{"KQDBEdit_TEXT_FIELD9=75,110,135"};
    QTest::newRow("note in the note line whatever its order")
        << "ROOM_TEXT_NOTE:备注:T:5" << QStringList{"KQDBEdit_TEXT_NOTE=75,170,768"};
    // The same row places the plain edit in the entry form; the two option sets differ here on
    // purpose of the test.
    QTest::newRow("client name only with T") << "CLIENT_NAME:客户:DT:5" << QStringList{"KQDBEdit_CLIENT_NAME=absent"};
    QTest::newRow("other columns not in slot 1")
        << "BUILD_AREA:面积:T:1" << QStringList{"KQDBEdit_BUILD_AREA=unmoved"};
}

void TestSlotLayout::preview()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, expected);
    const TSlotGeometry g = LayoutSlots(rows(settings), RoomDesignerSlotOptions());
    for (const QString &e : expected) {
        const QString editor = e.section('=', 0, 0);
        QCOMPARE(editor + '=' + placeOf(g, editor), e);
    }
    for (int k = 1; k < g.Captions.size(); ++k) // no caption is hidden or coloured in the preview
        QVERIFY(g.Captions[k].Visible && !g.Captions[k].Blue);
    QCOMPARE(g.NoteTop, 170);
}

void TestSlotLayout::blueCaptionsAndTabOrder()
{
    const TSlotGeometry g =
        LayoutSlots(rows("ROOM_MODEL:户型:ES:2;ROOM_PAY_MONEY:已付:T:3;BUILD_AREA:面积:T:4;ROOM_TEXT_NOTE:备注:T:33"),
                    RoomEntrySlotOptions());
    QVERIFY(g.Captions[2].Blue && g.Captions[3].Blue && !g.Captions[4].Blue);
    // The tab order equals the slot number, so the Tab key walks the grid row by row and reaches
    // the note, slot 33, last.
    QCOMPARE(g.Editors["KQDBComboEdit_ROOM_MODEL"].TabOrder, 2);
    QCOMPARE(g.Editors["KQDBEdit_BUILD_AREA"].TabOrder, 4);
    QCOMPARE(g.Editors["KQDBEdit_ROOM_TEXT_NOTE"].TabOrder, 33);
    // Captions end 2 pixels left of their editor, 708 - 2 = 706, and start 4 pixels below its top,
    // 10 + 4 = 14.
    QCOMPARE(g.Captions[4].Right, 706);
    QCOMPARE(g.Captions[4].Top, 14);
}

void TestSlotLayout::appliedToWidgets()
{
    QWidget panel;
    // ApplySlotGeometry finds the labels by name, from the pattern Label%1 with the slot number
    // filled in. The panel is their parent and deletes them.
    for (int k = 1; k <= 33; ++k)
        (new QLabel(QStringLiteral("未定义"), &panel))->setObjectName(QStringLiteral("Label%1").arg(k));
    for (const char *n : {"KQDBEdit_CLIENT_NAME", "KQDBEdit_ROOM_TEXT_NOTE", "KQDBEdit_ROOM_ID"}) {
        auto *e = new QLineEdit(&panel);
        e->setObjectName(n);
        // Starting at y 400, well below the grid, makes an editor that was not moved stand out.
        // The height of 20 is kept by the layout.
        e->setGeometry(0, 400, 135, 20);
    }
    const auto o = RoomEntrySlotOptions();
    ApplySlotGeometry(LayoutSlots(rows("ROOM_ID:房号:T:1;CLIENT_NAME:客户名称:T:2;ROOM_TEXT_NOTE:备注:T:33"), o), o,
                      &panel, QStringLiteral("Label%1"));
    auto *client = panel.findChild<QLineEdit *>("KQDBEdit_CLIENT_NAME");
    QCOMPARE(client->geometry(), QRect(286, 10, 557, 20));
    QCOMPARE(panel.findChild<QLineEdit *>("KQDBEdit_ROOM_TEXT_NOTE")->geometry(), QRect(75, 30, 768, 20));
    auto *caption = panel.findChild<QLabel *>("Label2");
    QCOMPARE(caption->text(), QStringLiteral("客户名称"));
    // QRect::right() is left + width - 1, so 1 is added to get the true edge: 286 - 2 = 284.
    QCOMPARE(caption->geometry().right() + 1, 284);
    // The panel is never shown, so isVisible() would be false for each label. isVisibleTo asks
    // whether the label would appear together with the panel.
    QVERIFY(!panel.findChild<QLabel *>("Label3")->isVisibleTo(&panel));
    QCOMPARE(panel.findChild<QLabel *>("Label1")->text(), QStringLiteral("房号"));
    QCOMPARE(panel.findChild<QLabel *>("Label33")->geometry().top(), 34);
}

// The worked layouts of the room forms applied to a panel of labels and editors: every shown caption
// stands 4 pixels below its editor's Top, and the note line lands where the layout moves it.
void TestSlotLayout::workedLayoutCaptions_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("noteTop");
    QTest::newRow("room number and note") << "ROOM_ID:房号:T:1;ROOM_TEXT_NOTE:备注:T:33" << 30;
    // Slots 1 to 21 fill rows 1 to 6 and slots 25 to 28 fill row 7. Row 8 is free, so the note
    // lands at 10 + 7 * 20 = 150.
    QTest::newRow("card example")
        << "ROOM_ID:房号:T:1;ROOM_MODEL:户型:ES:2;PUBLIC_AREA:公摊:T:3;INSIDE_AREA:套内:T:4;BUILD_AREA:建筑:T:5;"
           "SELL_AREA:计价:DT:6;REAL_SELL_PRICE:单价:T:7;REAL_ROOM_MONEY:房款:T:8;REAL_PERTAIN_ROOM_MONEY:附房:T:9;"
           "REAL_PERTAIN_FACILITY_MONEY:附设:T:10;REAL_ROOM_SUM_MONEY:总额:T:11;ROOM_FIRST_PAY_MONEY:首付:T:12;"
           "ROOM_PAY_MONEY:已付:T:13;ROOM_OWE_MONEY:未付:T:14;SELL_DATE:日期:D:15;ROOM_TEXT_FIELD1:甲:T:16;"
           "CLIENT_NAME:客户:T:17;ROOM_TEXT_FIELD2:乙:T:18;ROOM_TEXT_FIELD3:丙:T:19;ROOM_TEXT_FIELD4:丁:T:20;"
           "ROOM_TEXT_FIELD9:壬:T:21;COMMISSION_MONEY:佣金:T:25;COMMISSION_PAY_MONEY:已付佣金:T:26;"
           "COMMISSION_OWE_MONEY:未付佣金:T:27;SELL_EMPLOYEE_NAME:销售:DT:28;ROOM_TEXT_NOTE:备注:T:33"
        << 150;
    // Rows 2 to 4 are free too, yet the note goes to row 6, at 10 + 5 * 20 = 110. It takes the top
    // of the lowest run of free rows, directly under the last used one, not the first gap in the
    // grid.
    QTest::newRow("rows 6 to 8 free") << "ROOM_ID:房号:T:1;CLIENT_NAME:客户:T:17;ROOM_TEXT_NOTE:备注:T:33" << 110;
    QTest::newRow("every row used")
        << "ROOM_ID:房号:T:1;CLIENT_NAME:客户:T:5;BUILD_AREA:建筑:T:9;INSIDE_AREA:套内:T:13;PUBLIC_AREA:公摊:T:17;"
           "REAL_SELL_PRICE:单价:T:21;REAL_ROOM_MONEY:房款:T:25;ROOM_OWE_MONEY:未付:T:29;ROOM_TEXT_NOTE:备注:T:33"
        << 170;
}

void TestSlotLayout::workedLayoutCaptions()
{
    QFETCH(QString, settings);
    QFETCH(int, noteTop);
    QWidget panel;
    // Set before the labels are made, so they take their size from this font and the height check
    // below means something.
    panel.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    for (int k = 1; k <= 33; ++k)
        (new QLabel(QStringLiteral("未定义"), &panel))->setObjectName(QStringLiteral("Label%1").arg(k));
    const auto o = RoomEntrySlotOptions();
    QStringList editors{o.NoteEditor};
    for (const TSlotEditorRule &r : o.Rules)
        editors << r.Editor;
    for (const QString &n : editors) {
        // More than one rule may name the same editor. A second widget of that name would be
        // invisible to findChild, which returns a single match.
        if (panel.findChild<QWidget *>(n))
            continue;
        auto *e = new QLineEdit(&panel);
        e->setObjectName(n);
        e->setGeometry(0, 400, 135, 20);
    }
    const TSlotGeometry g = LayoutSlots(rows(settings), o);
    ApplySlotGeometry(g, o, &panel, QStringLiteral("Label%1"));
    int shown = 0;
    for (auto it = g.Editors.cbegin(); it != g.Editors.cend(); ++it) {
        if (!it->Moved || it->Parked)
            continue;
        // For a placed editor the tab order is its slot, which leads to the label that belongs to
        // it.
        const int slot = it->TabOrder;
        auto *label = panel.findChild<QLabel *>(QStringLiteral("Label%1").arg(slot));
        QVERIFY2(label->isVisibleTo(&panel), qPrintable(it.key()));
        const QRect editor = panel.findChild<QWidget *>(it.key())->geometry();
        QCOMPARE(label->geometry().top(), editor.top() + 4);
        QVERIFY(label->geometry().height() >= 12);
        QCOMPARE(label->geometry().right() + 1, editor.left() - 2);
        ++shown;
    }
    // Each settings row must have put exactly one editor on the panel. Parked partners were
    // skipped above, so a lost field or a doubled one shows up in this count.
    QCOMPARE(shown, rows(settings).size());
    QCOMPARE(panel.findChild<QWidget *>(o.NoteEditor)->y(), noteTop);
    QCOMPARE(panel.findChild<QLabel *>("Label33")->y(), noteTop + 4);
}

QTEST_MAIN(TestSlotLayout)
#include "tst_slotlayout.moc"
