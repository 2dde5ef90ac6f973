/*
 * Lists the receipts behind one figure of another window in a grid that can be viewed and printed
 * but not edited. The constructor takes columns, colours and printing from the shared Receipts
 * design, takeRequest stores the opener's condition, search, title and rights, and FormShow turns
 * them into one query with bound values. The request has to arrive before the window is shown,
 * because FormShow reads the stored members and takeRequest itself runs no query.
 */
#include "ShowSellRoomMoneyFormUnit.h"

#include "Database.h"
#include "KQ3DLABELUnit.h"
#include "KQDataSourceUnit.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "MoneyQueryDesign.h"
#include "SalesWindowParts.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace velmora {

TShowSellRoomMoneyForm::TShowSellRoomMoneyForm(QWidget *owner) : TKQAppPopForm(owner)
{
    setObjectName(QStringLiteral("ShowSellRoomMoneyForm"));
    setWindowTitle(QStringLiteral("房产销售已收帐款资料"));
    resize(900, 560);
    for (QPushButton *b : {button_add, button_edit, button_delete, button_save, button_cancel, button_find, button_Ok})
        b->hide();
    KQ3DLabel1 = AddHeading(Panel3);

    // The columns, colours and printing of the payments-received window, under a
    // layout and a print key of its own.
    const TMoneyQueryDesign &design = MoneyQueryDesign(MoneyQueryWindow::Receipts);
    TWindowDescription d{.Fields = design.Columns(false),
                         .GridLayoutForm = "ShowSellRoomMoneyForm",
                         .GridLayoutTable = "KQ_SHOW_ROOM_MONEY_TABLE",
                         .Print = design.Window.Print,
                         .PrintEmpty = true};
    d.Print.PrintIndex = QStringLiteral("ShowSellRoomMoneyForm");
    describe(d);
    PrepareMoneyQuery(Query, describedFields());
    DBGrid->SetColWidthChange = true;
    ColourMoneyRows(DBGrid, Query, design);
}

void TShowSellRoomMoneyForm::takeRequest(const DrillListRequest &request)
{
    Title = request.Title;
    Condition = request.Condition;
    Search = request.Search;
    Through = request.Through;
    Rights = request.Rights;
}

void TShowSellRoomMoneyForm::FormShow()
{
    TKQAppPopForm::FormShow();
    Button_Print->setEnabled(Rights.Print);
    KQ3DLabel1->setCaption(Title);
    const TMoneyQueryDesign &design = MoneyQueryDesign(MoneyQueryWindow::Receipts);
    // The chosen order stays in OrderBy, so a second show reuses it; an empty answer is asked for
    // again next time.
    if (OrderBy.isEmpty())
        OrderBy = AskMoneyOrder(design);
    const DrillSql where = Condition.render(DbRegistry::dialect(Query->databaseName()));
    QStringList terms;
    if (!where.sql.isEmpty())
        terms << where.sql;
    if (!Search.sql.isEmpty())
        terms << Search.sql;
    QString sql = MoneyStatementHead(design.Window.Table);
    if (Through == DrillThrough::PlanLines) {
        // The receipts of the plan lines the condition selects, each by its line and room.
        sql += QStringLiteral("AND (A.ROOM_RECORD_ID,A.CHARGE_OUGHT_ID) IN (SELECT A.ROOM_RECORD_ID,A.CHARGE_OUGHT_ID "
                              "FROM KQ_CLIENT_OUGHT_MONEY_TABLE A,KQ_ROOM_TABLE B WHERE A.ROOM_RECORD_ID = B.ROOM_RECORD_ID");
        // Inside the subselect A is the plan-line table, not the receipts, so the opener's terms
        // on A test plan lines here. The outer AND matches receipts by room and line.
        for (const QString &t : terms)
            sql += QStringLiteral(" AND ") + t;
        sql += QLatin1Char(')');
    } else if (!terms.isEmpty()) {
        sql += QStringLiteral("AND ") + terms.join(QStringLiteral(" AND "));
    }
    Query->CloseQuery();
    Query->setSql({sql, OrderBy});
    // Binds the values of both the condition and the search, whichever branch above placed their
    // text.
    for (const auto &p : where.params + Search.params)
        Query->setParam(p.first, p.second);
    Query->OpenQuery();
}

bool TShowSellRoomMoneyForm::completePrint(PrintRequest &p)
{
    // The right is tested here as well as on the button, so a print request arriving another way
    // is refused too.
    if (!Rights.Print)
        return false;
    CompleteMoneyPrint(MoneyQueryDesign(MoneyQueryWindow::Receipts), DBGrid, p);
    p.ExportReportName = Title + p.ExportReportName;
    return true;
}

VELMORA_REGISTER_KIND(kinds::ShowSellRoomMoney, TShowSellRoomMoneyForm);

} // namespace velmora
