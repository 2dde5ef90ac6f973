#pragma once
// Templates the report tests build: a grid made through the control's own
// commands, and one that sets every property a template carries.
#include "ReportControl.h"
#include "ReportStream.h"
#include "TestSupport.h"

#include <QFontMetrics>
#include <QSignalSpy>

namespace velmora::test {

inline TReportCell *cellAt(const ReportTemplate &t, int line, int cell)
{
    if (line < 0 || line >= t.Lines.size() || cell < 0 || cell >= t.Lines.at(line)->Cells.size())
        qFatal("the test names cell (%d, %d), which the template does not hold", line, cell);
    return t.Lines.at(line)->Cells.at(cell);
}

// Height of one text line of the cell's default font, as the layout measures it.
inline int defaultLineHeight()
{
    return QFontMetrics(FontFromLogFont(TLogFont::cellDefault())).height();
}

// Selects exactly the given cells (line, cell) of the control.
inline void selectOnly(TReportControl &c, std::initializer_list<std::pair<int, int>> cells)
{
    c.ClearSelection();
    for (auto [l, k] : cells)
        c.SelectCell(cellAt(c, l, k));
}

// A 4 x 3 table with a merged 2 x 2 block at its top left, texts in Chinese and
// Latin, every cell property changed somewhere, a picture, and a text of exactly
// 3000 GBK bytes.
inline void buildRichTemplate(TReportControl &c)
{
    c.ClearTemplate();
    c.NewTable(4, 3);
    int n = 0;
    for (TReportLine *line : std::as_const(c.Lines))
        for (TReportCell *cell : std::as_const(line->Cells))
            cell->SetCellText(QStringLiteral("格%1 cell").arg(++n));
    selectOnly(c, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    c.CombineCells();
    // Line 0 is now the block's owner and two cells, line 1 the covered cell and two.
    selectOnly(c, {{0, 1}});
    c.SetCellLines(false, true, false, true, 1, 2, 1, 3);
    c.SetCellDiagonal(0x101);
    TLogFont bold = TLogFont::cellDefault();
    bold.lfWeight = 700;
    bold.lfHeight = -20;
    bold.lfItalic = 1;
    bold.setFaceName(QStringLiteral("黑体"));
    c.SetCellFont(bold);
    selectOnly(c, {{0, 2}});
    c.SetCellColor(0x0000FF, 0xC0FFC0);
    c.SetCellAlign(2, 2);
    c.SetCellDispFormat(QStringLiteral("#,##0.00"));
    TReportCell *pic = cellAt(c, 1, 1);
    pic->SetPicture(samplePicture());
    pic->PresetHeight = 40;
    pic->TextInset = 4;
    cellAt(c, 1, 2)->SetCellText(QString(1500, QChar(0x6C49))); // 3000 bytes of 汉
    cellAt(c, 2, 0)->HorzAlign = 1;
    cellAt(c, 2, 0)->VertAlign = 0;
    cellAt(c, 2, 1)->SetCellText(QStringLiteral("两行\r\n"));
    c.Lines.at(2)->SetDragHeight(60);
    c.PaperSize = 9;
    c.PaperOrientation = 2;
    c.PaperLength = 2970;
    c.PaperWidth = 2100;
    c.HeaderByte = false;
    c.HeaderValueA = 1999;
    c.HeaderValueB = 7;
    c.FooterStart = 2;
    c.SetMargin(25, 15, 12, 18);
    c.ClearSelection();
    c.UpdateLines();
}

// A receipt as users design them: a title across the page, labels and values, a
// merged block, slanted lines, a coloured cell, a picture. For the pictures.
inline void buildReceipt(TReportControl &c)
{
    c.ClearTemplate();
    c.NewTable(4, 6);
    selectOnly(c, {{0, 0}, {0, 1}, {0, 2}, {0, 3}});
    c.CombineCells();
    c.SetCellsText(QStringLiteral("<单位名称>收款收据"));
    TLogFont title = TLogFont::cellDefault();
    title.lfHeight = -24;
    title.lfWeight = 700;
    c.SetCellFont(title);
    c.SetCellAlign(1, 1);
    c.SetCellLines(false, false, false, true, 1, 1, 1, 2);
    const QStringList texts = {QStringLiteral("客户名称"), QStringLiteral("{客户名称}"), QStringLiteral("房号"),
                               QStringLiteral("{房号}"),   QStringLiteral("收款金额"),   QStringLiteral("#M.MONEY"),
                               QStringLiteral("大写"),     QStringLiteral("`SUM(2)"),    QStringLiteral("备注"),
                               QStringLiteral("两行的\r\n说明文字"), QString(), QString()};
    int k = 0;
    for (int line = 1; line <= 3; ++line)
        for (int cell = 0; cell < 4; ++cell) {
            cellAt(c, line, cell)->SetCellText(texts.at(k++));
        }
    selectOnly(c, {{4, 0}, {4, 1}, {5, 0}, {5, 1}});
    c.CombineCells();
    c.SetCellsText(QStringLiteral("合并的四格：经办人签字"));
    // Lines 4 and 5 now hold the block and two cells each.
    selectOnly(c, {{4, 1}});
    c.SetCellDiagonal(0x101);
    selectOnly(c, {{4, 2}});
    c.SetCellColor(0x000080, 0xE0FFFF);
    c.SetCellsText(QStringLiteral("已审核"));
    c.SetCellAlign(2, 2);
    cellAt(c, 5, 1)->SetPicture(samplePicture());
    cellAt(c, 5, 2)->SetCellText(QStringLiteral("第 `PAGENUM 页"));
    c.ClearSelection();
    c.UpdateLines();
}

} // namespace velmora::test
