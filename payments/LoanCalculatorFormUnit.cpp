/*
 * Calculates one loan under two repayment methods, shows both schedules side by side, and
 * maintains the shared table of yearly rates from which the calculator takes its default rate. The
 * constructor creates the controls and two schedule datasets, then build arranges them and adds
 * the rate editors. The first showEvent opens the rate row, seeding it when the table is empty.
 * Calculate fills both datasets, and PrintSchedules reads them back, so printing needs a
 * calculation first. Changing the term or the rate discards the schedules, while edited rates are
 * saved on leaving their page or closing the window.
 */
#include "LoanCalculatorFormUnit.h"

#include "RightsNames.h"
#include "DBControls.h"
#include "Database.h"
#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQLEditUnit.h"
#include "ListPreview.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQThreadUnit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kMethod1 = QStringLiteral("等额还款方式(等额本息还款方式)");
const QString kMethod2 = QStringLiteral("按月递减还款方式(等额本金还款方式)");

// Both schedules share these columns, and fill and PrintSchedules address them by the same names.
// The balance has no footer sum, since adding up the balances left after each month would mean
// nothing.
TFieldsDataArray scheduleColumns()
{
    return {{.FieldName = "CREDIT_MONTH_NUMBER", .Caption = "期号", .DataType = "C", .Width = 5, .Footer = "合计"},
            {.FieldName = "CREDIT_CORPUS_MONEY", .Caption = "应还本金", .DataType = "N", .Width = 16, .Footer = "@Sum",
             .MoneyCells = 1, .MoneyCellCount = 9},
            {.FieldName = "CREDIT_ACCRUAL_MONEY", .Caption = "应还利息", .DataType = "N", .Width = 14, .Footer = "@Sum",
             .MoneyCells = 1, .MoneyCellCount = 8},
            {.FieldName = "CREDIT_MONTH_MONEY", .Caption = "月还款额", .DataType = "N", .Width = 16, .Footer = "@Sum",
             .MoneyCells = 1, .MoneyCellCount = 9},
            {.FieldName = "CREDIT_OWE_MONEY", .Caption = "贷款余额", .DataType = "N", .Width = 16, .MoneyCells = 1,
             .MoneyCellCount = 9}};
}

QLabel *totalLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color: blue; font-weight: bold"));
    l->setMinimumWidth(90);
    return l;
}

QWidget *labelled(QWidget *parent, const QString &caption, QLabel *value)
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(caption, w));
    // Adding the label to this layout also makes the new widget its parent, so the caption and the
    // value move and are destroyed together.
    row->addWidget(value);
    return w;
}

} // namespace

QString LoanTotalText(const Decimal &d) { return FormatMoneyText(10, false, d); }

TLoanCalculatorForm::TLoanCalculatorForm(QWidget *owner) : TKQAppPopShowForm(owner)
{
    setFixedSize(920, 570);
    m_noYears = QStringLiteral("必须分期付款年限");
    m_noRate = QStringLiteral("必须有分期付款年利率");

    RadioButton1 = new QRadioButton(this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // Set before the signals are connected, so it does not run showPage. It matches the stack,
    // which shows the first page added, PanelMoney.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    PanelMoney = new QWidget(Pages);
    PanelMoney->setObjectName(QStringLiteral("PanelMoney"));
    PanelRate = new QWidget(Pages);
    PanelRate->setObjectName(QStringLiteral("PanelRate"));
    Pages->addWidget(PanelMoney);
    Pages->addWidget(PanelRate);

    // The inputs keep their own colours and stay editable whatever the rate row does.
    KQComboBox1 = new TKQComboBox(PanelMoney);
    KQComboBox1->setObjectName(QStringLiteral("KQComboBox1"));
    KQComboBox1->setEditable(true);
    KQComboBox1->addItems(LoanYearItems());
    // Starts with no term chosen, so Calculate asks for one instead of using the first item
    // silently.
    KQComboBox1->setCurrentIndex(-1);
    setControlTag(KQComboBox1, 100);
    KQLComboEdit5 = makeAmountEdit(PanelMoney, "KQLComboEdit5", QStringLiteral("%"));

    // makeScheduleSet also assigns the data source and grid members passed here; build later
    // places those grids.
    QyDetail1 = makeScheduleSet("QyDetail1", DSDetail1, DBGrid1, "DBGrid1");
    QyDetail2 = makeScheduleSet("QyDetail2", DSDetail2, DBGrid2, "DBGrid2");
    LabelMonthMoney1 = totalLabel(PanelMoney, "LabelMonthMoney1");
    LabelSumMoney1 = totalLabel(PanelMoney, "LabelSumMoney1");
    LabelAccrualMoney1 = totalLabel(PanelMoney, "LabelAccrualMoney1");
    LabelSumMoney2 = totalLabel(PanelMoney, "LabelSumMoney2");
    LabelAccrualMoney2 = totalLabel(PanelMoney, "LabelAccrualMoney2");

    Button_ok->setText(QStringLiteral("计算[F3]"));
    Button_ok->show();
    BitBtn1 = new QPushButton(QStringLiteral("打印"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // The cast is unchecked and relies on the base form giving Panel1 a horizontal box layout.
    auto *bar = static_cast<QHBoxLayout *>(Panel1->layout());
    bar->addWidget(Button_ok);
    bar->addWidget(BitBtn1);
    setClickHandler(BitBtn1, [this](QObject *) { PrintSchedules(); });

    // Connected after the box was filled, so adding the items triggers nothing. When YearsChanged
    // writes a new rate, the rate edit's own handler runs DiscardSchedules too.
    connect(KQComboBox1, &QComboBox::currentTextChanged, this, [this] { YearsChanged(); });
    connect(KQLComboEdit5, &QLineEdit::textChanged, this, [this] { DiscardSchedules(); });
    // A switch toggles both radio buttons, one off and one on. Reacting only to the one turned on
    // makes showPage run once per switch.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            guardControl(this, [this] { showPage(false); });
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            guardControl(this, [this] { showPage(true); });
    });
}

TLoanCalculatorForm::~TLoanCalculatorForm()
{
    // Any edit still open here is dropped, not saved. The rates are saved earlier, by the close
    // button and closeEvent.
    for (TKQQuery *q : {Query, QyDetail1, QyDetail2})
        if (q->isEditing())
            q->cancel();
}

TKQLComboEdit *TLoanCalculatorForm::makeAmountEdit(QWidget *parent, const char *name, const QString &unit)
{
    auto *e = new TKQLComboEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEditType(etFloat);
    e->setMaxLength(15);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setButtonCaption(unit);
    setControlTag(e, 100);
    return e;
}

void TLoanCalculatorForm::layOutInputs(QWidget *inputs, const QList<QPair<QString, QWidget *>> &cells, int across,
                                       int firstRow)
{
    // An existing grid is reused, so several calls can fill one inputs widget, each starting at
    // its own firstRow.
    auto *grid = qobject_cast<QGridLayout *>(inputs->layout());
    if (!grid)
        grid = new QGridLayout(inputs);
    grid->setContentsMargins(0, 0, 0, 0);
    QList<QPair<QLabel *, QWidget *>> pairs;
    for (const auto &c : cells) {
        // The controls may have been created under another parent; they move to inputs so that
        // they share a parent with their labels.
        c.second->setParent(inputs);
        pairs.append({new QLabel(c.first, inputs), c.second});
    }
    LayOutEditors(grid, pairs, {}, across, firstRow);
}

// Returns the dataset and hands back the source and the grid through the reference parameters. The
// columns, the SQL and cached mode must be set before OpenQuery.
TKQQuery *TLoanCalculatorForm::makeScheduleSet(const char *name, TKQDataSource *&source, TKQNDBGrid *&grid,
                                               const char *gridName)
{
    TKQQuery *set = nullptr;
    UpdateSql *update = nullptr;
    CreateFormDataset(this, set, update, source);
    set->setObjectName(QString::fromLatin1(name));
    set->setDatabaseName(kDb);
    set->SetFieldsData(scheduleColumns());
    // Month -1 is asked for so that the set opens with the table's columns but without schedule
    // rows; fill supplies those.
    set->setSqlText(QStringLiteral("SELECT  *  FROM  KQ_ROOM_DEBIT_CREDIT_TABLE  WHERE CREDIT_MONTH_NUMBER = -1"));
    // The rows live in the cache only: nothing is ever written to the table.
    set->setCachedUpdates(true);
    grid = set->MakeListGrid(PanelMoney, source, QString::fromLatin1(gridName));
    set->OpenQuery();
    return set;
}

// The rate table name and the rate groups must be set before this call, because the SQL and the
// editors are built from them. It is meant to run once, since it gives both pages their layout.
void TLoanCalculatorForm::build(QWidget *inputs)
{
    auto *pageSwitch = new QHBoxLayout;
    pageSwitch->addWidget(RadioButton1);
    pageSwitch->addWidget(RadioButton2);
    pageSwitch->addStretch();

    // Calculation page: the inputs, then each method's totals over its grid.
    auto *money = new QVBoxLayout(PanelMoney);
    money->setContentsMargins(0, 0, 0, 0);
    money->addWidget(inputs);
    auto *grids = new QHBoxLayout;
    // Stacks a title, a row of totals and a grid into one column. Both columns get the same
    // stretch, so the two schedules share the width equally.
    auto side = [&](const QString &title, const QList<QWidget *> &totals, TKQNDBGrid *grid) {
        auto *col = new QVBoxLayout;
        auto *caption = new QLabel(title, PanelMoney);
        caption->setAlignment(Qt::AlignCenter);
        col->addWidget(caption);
        auto *row = new QHBoxLayout;
        for (QWidget *t : totals)
            row->addWidget(t);
        row->addStretch();
        col->addLayout(row);
        col->addWidget(grid, 1);
        grids->addLayout(col, 1);
    };
    side(kMethod1,
         {labelled(PanelMoney, QStringLiteral("月还款额:"), LabelMonthMoney1),
          labelled(PanelMoney, QStringLiteral("还款总额:"), LabelSumMoney1),
          labelled(PanelMoney, QStringLiteral("利息总额:"), LabelAccrualMoney1)},
         DBGrid1);
    side(kMethod2,
         {labelled(PanelMoney, QStringLiteral("还款总额:"), LabelSumMoney2),
          labelled(PanelMoney, QStringLiteral("利息总额:"), LabelAccrualMoney2)},
         DBGrid2);
    money->addLayout(grids, 1);

    // Rates page: one group of 30 rate edits per rate kind, ten years to a column.
    describe({.Table = m_rateTable});
    Query->setSqlText(QStringLiteral("SELECT  *  FROM  ") + m_rateTable);
    const EditorFactory factory(DS, m_rateTable);
    auto *rates = new QVBoxLayout(PanelRate);
    rates->setContentsMargins(4, 0, 4, 0);
    rates->setSpacing(4);
    for (const RateGroup &g : m_rateGroups) {
        auto *box = new QGroupBox(g.title, PanelRate);
        QList<QPair<QLabel *, QWidget *>> years;
        for (int k = 1; k <= 30; ++k) {
            // Field names are the group prefix followed by the year without padding, so the table
            // needs columns ending in 1 to 30 for each group. Only the caption is padded: year 3
            // reads 第03年.
            const QString column = g.prefix + QString::number(k);
            const TEditorData d{.FieldName = column, .Name = QStringLiteral("KQDBEdit_") + column,
                                .Caption = QStringLiteral("第%1年").arg(k, 2, 10, QLatin1Char('0')),
                                .Kind = TEditorKind::Number, .MaxLength = 10};
            QWidget *e = factory.makeEditor(d, box);
            // The cast is unchecked and holds as long as the factory makes a TKQDBEdit for a
            // Number editor.
            RateEdits.append(static_cast<TKQDBEdit *>(e));
            years.append({factory.makeLabel(d, box), e});
        }
        // Three across, read down the columns: years 1, 11, 21 side by side.
        QList<QPair<QLabel *, QWidget *>> rows;
        // LayOutEditors is given three cells across, so the list is reordered row by row. The last
        // row, r = 9, takes indexes 9, 19 and 29, which are years 10, 20 and 30.
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 3; ++c)
                rows.append(years[c * 10 + r]);
        auto *grid = new QGridLayout(box);
        // Tight rows: two groups of ten rows share the fixed window's height.
        grid->setContentsMargins(8, 2, 8, 2);
        grid->setVerticalSpacing(1);
        LayOutEditors(grid, rows, {}, 3, 0);
        rates->addWidget(box);
    }
    rates->addStretch();

    auto *content = new QVBoxLayout;
    content->addLayout(pageSwitch);
    content->addWidget(Pages, 1);
    // Inserted at position 0, so the content stands above whatever the base form has already
    // placed in its layout.
    static_cast<QVBoxLayout *>(layout())->insertLayout(0, content, 10);
}

void TLoanCalculatorForm::showEvent(QShowEvent *e)
{
    TKQAppPopShowForm::showEvent(e);
    // Qt sends a show event each time the window is shown again; the rights, the queries and the
    // seeding are needed only once.
    if (m_shown)
        return;
    m_shown = true;
    ReadServerDateTime();
    // openRates later tests these rights to decide whether the rate row may be edited.
    KQChild->GetUserRights(velmora::rights::SalesGroup, velmora::rights::PlanProgram, m_rights,
                           G().CurrentUserID);
    Query->OpenQuery();
    if (Query->isEmpty()) {
        // The seed row of an empty rate table.
        try {
            Query->Verifying = true;
            Query->AppendRecord();
            Query->fieldByName(m_rateKey)->setAsString(m_rateName);
            // Years 1 to 5 take the group's short-term seed and years 6 to 30 its long-term seed.
            for (const RateGroup &g : m_rateGroups)
                for (int k = 1; k <= 30; ++k)
                    Query->fieldByName(g.prefix + QString::number(k))
                        ->setValue((k <= 5 ? g.seedShort : g.seedLong).toVariant());
            Query->Verifying = true;
        } catch (...) {
            // A failed seed is dropped without a message and the form stays usable. Without a rate
            // row no default rate is offered, and openRates adds the row later if the user may
            // edit.
            if (Query->isEditing())
                Query->CancelRecord();
        }
        // Still editing means that the seeding succeeded; after a failure the record has been
        // cancelled and there is nothing to save.
        if (Query->isEditing())
            saveRates();
    }
    for (TKQQuery *set : {QyDetail1, QyDetail2})
        KQInitQueryInfo(set, false, false);
    DS->SetControlsState();
    // Done after SetControlsState, so the edit colour is the last one applied to these two inputs.
    for (QWidget *w : {static_cast<QWidget *>(KQComboBox1), static_cast<QWidget *>(KQLComboEdit5)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, G().EditColor);
        w->setPalette(pal);
    }
}

bool TLoanCalculatorForm::hasRateRow() const { return Query->active() && !Query->isEmpty(); }

// Only the first rate group feeds the calculator; further groups are just edited on the rates
// page. With no groups at all, the prefix is empty.
QString TLoanCalculatorForm::rateColumn(int years) const { return m_rateGroups.value(0).prefix + QString::number(years); }

// Gives 0 for a text that is not one of the offered terms, which Calculate and YearsChanged both
// test for.
int TLoanCalculatorForm::months() const { return LoanMonthsOfItem(KQComboBox1->currentText()); }

// The rows exist only as cached inserts, so cancelling the updates empties the set. The emptiness
// test spares that work when the rate edit reports a change on each keystroke.
void TLoanCalculatorForm::DiscardSchedules()
{
    for (TKQQuery *set : {QyDetail1, QyDetail2})
        if (set->active() && !set->isEmpty())
            set->cancelUpdates();
}

void TLoanCalculatorForm::YearsChanged()
{
    if (!hasRateRow())
        return;
    DiscardSchedules();
    // Integer division: 240 months give year 20. A term under twelve months, or a text that is not
    // recognised, gives 0 and leaves the rate as it was.
    const int k = months() / 12;
    if (k > 0)
        KQLComboEdit5->setText(Query->fieldByName(rateColumn(k))->asString());
}

void TLoanCalculatorForm::button_OkClick(QObject *) { Calculate(); }

// Checks the input in order and stops at the first problem, with the focus on the control at
// fault. The schedules are touched only after all checks have passed.
void TLoanCalculatorForm::Calculate()
{
    LoanTerms terms;
    if (!readTerms(terms))
        return;
    if (KQComboBox1->currentText().trimmed().isEmpty()) {
        ShowPromptMsg(m_noYears);
        KQComboBox1->setFocus();
        return;
    }
    if (KQLComboEdit5->text().trimmed().isEmpty()) {
        ShowPromptMsg(m_noRate);
        KQLComboEdit5->setFocus();
        return;
    }
    terms.Months = months();
    if (terms.Months == 0) { // a typed text that is none of the items
        ShowPromptMsg(m_noYears);
        KQComboBox1->setFocus();
        return;
    }
    terms.AnnualRate = StrToMoney(KQLComboEdit5->text());
    // Checked after the conversion, so the limits apply to the number that the calculation will
    // use.
    if (!LoanRateInRange(terms.AnnualRate)) {
        ShowPromptMsg(QStringLiteral("年利率必须在0%至100%之间"));
        KQLComboEdit5->setFocus();
        return;
    }

    TKQThread progress(this);
    progress.setCaption(QStringLiteral("正在计算......"));
    progress.setProgressBar1(true);
    progress.setProgressBar2(true);
    progress.SetMax1(terms.Months - 1);
    // The second bar counts finished schedules: 1 after the first method, 2 after both.
    progress.SetMax2(2);
    progress.Start();
    // Computes one schedule and fills its dataset. On failure it tells the user, stops the
    // progress window and returns an empty optional, so the caller only has to return.
    auto run = [&](TKQQuery *set, auto &&compute) {
        try {
            const LoanSchedule s = compute();
            fill(set, s);
            return std::optional<LoanSchedule>(s);
        } catch (const std::exception &) {
            // fill may have thrown between disabling and enabling the controls, so they are
            // enabled here again. Cancelling then removes a partly filled schedule.
            set->enableControls();
            set->cancelUpdates();
            progress.Stop();
            ShowPromptMsg(QStringLiteral("计算过程发生错误"));
            return std::optional<LoanSchedule>();
        }
    };
    // If the second method fails later, the first schedule and its totals stay on screen.
    const auto first = run(QyDetail1, [&] {
        return EqualInstalmentSchedule(terms, [this](const Decimal &m) { return firstPayment(m); });
    });
    if (!first)
        return;
    LabelMonthMoney1->setText(LoanTotalText(first->Monthly));
    LabelSumMoney1->setText(LoanTotalText(first->Total));
    LabelAccrualMoney1->setText(LoanTotalText(first->Interest));
    progress.SetPosition1(0);
    progress.SetPosition2(1);
    const auto second = run(QyDetail2, [&] {
        return EqualPrincipalSchedule(terms, [this](const Decimal &m) { return secondPayment(m); });
    });
    if (!second)
        return;
    // This method has no monthly figure to show, because with equal principal the payment falls as
    // the interest shrinks.
    LabelSumMoney2->setText(LoanTotalText(second->Total));
    LabelAccrualMoney2->setText(LoanTotalText(second->Interest));
    progress.SetPosition2(2);
    progress.Stop();
}

// Replaces the contents of the set. The controls are disabled while rows are added so that the
// grid does not follow each append.
void TLoanCalculatorForm::fill(TKQQuery *set, const LoanSchedule &schedule)
{
    // The earlier rows must go first, or a second calculation would be appended below them.
    set->cancelUpdates();
    set->disableControls();
    for (const LoanRow &r : schedule.Rows) {
        set->append();
        set->fieldByName(QStringLiteral("CREDIT_MONTH_NUMBER"))->setValue(r.Month);
        set->fieldByName(QStringLiteral("CREDIT_CORPUS_MONEY"))->setValue(r.Corpus.toVariant());
        set->fieldByName(QStringLiteral("CREDIT_ACCRUAL_MONEY"))->setValue(r.Accrual.toVariant());
        set->fieldByName(QStringLiteral("CREDIT_MONTH_MONEY"))->setValue(r.Payment.toVariant());
        set->fieldByName(QStringLiteral("CREDIT_OWE_MONEY"))->setValue(r.Balance.toVariant());
        set->post();
    }
    // Appending leaves the last month current, so the grid is taken back to the first.
    set->first();
    set->enableControls();
}

// Puts both schedules into one table, one line per month: the month number, then four amounts for
// each method, nine columns in all.
void TLoanCalculatorForm::PrintSchedules()
{
    // Testing the first set is enough, as Calculate fills it before the second.
    if (!QyDetail1->active() || QyDetail1->isEmpty())
        return;
    const QStringList money = {QStringLiteral("CREDIT_CORPUS_MONEY"), QStringLiteral("CREDIT_ACCRUAL_MONEY"),
                               QStringLiteral("CREDIT_MONTH_MONEY"), QStringLiteral("CREDIT_OWE_MONEY")};
    const QStringList captions = {QStringLiteral("应还本金"), QStringLiteral("应还利息"), QStringLiteral("月还款额"),
                                  QStringLiteral("贷款余额")};
    const QStringList groups = {QStringLiteral("等额本息"), QStringLiteral("等额本金")};
    QList<RowSource::Column> rowColumns{{QStringLiteral("CREDIT_MONTH_NUMBER"), QStringLiteral("期号"),
                                            RowSource::Kind::Integer}};
    QList<ListReport::Column> columns{{.fieldName = QStringLiteral("CREDIT_MONTH_NUMBER"),
                                          .caption = QStringLiteral("期号"),
                                          .summary = QStringLiteral("合计")}};
    for (int g = 0; g < 2; ++g)
        for (int c = 0; c < money.size(); ++c) {
            // Both sets use the same field names, so the method's number is added:
            // CREDIT_CORPUS_MONEY1 and CREDIT_CORPUS_MONEY2.
            const QString name = money[c] + QString::number(g + 1);
            rowColumns.append({name, groups[g] + captions[c], RowSource::Kind::Decimal});
            // The first three amounts are summed; c = 3 is the balance, which gets no total.
            columns.append({.fieldName = name,
                            .caption = groups[g] + captions[c],
                            .summary = c < 3 ? QStringLiteral("@Sum") : QString()});
        }
    MemoryRows rows(rowColumns);
    const int n = QyDetail1->recordCount();
    for (int r = 0; r < n; ++r) {
        // Values must follow the order of rowColumns: the month, the first set's amounts, then the
        // second's. Where the second set has fewer rows its cells stay null.
        QVariantList row{QyDetail1->valueAt(r, QyDetail1->fieldByName(QStringLiteral("CREDIT_MONTH_NUMBER")))};
        for (TKQQuery *set : {QyDetail1, QyDetail2})
            for (const QString &m : money)
                row << (r < set->recordCount() ? set->valueAt(r, set->fieldByName(m)) : QVariant());
        rows.addRow(row);
    }
    ShowListPreview(this, objectName() + QStringLiteral(".RepSumMoney"), G().CompanyName,
                    m_reportTitle + QLatin1Char('\n') + parameterLine(), columns, rows);
}

void TLoanCalculatorForm::openRates()
{
    // The rates are shared by every user: only the edit right of the payment plans changes them.
    if (Query->isEditing() || !m_rights.Edit)
        return;
    // The row can be absent when seeding failed. The new one needs its key at once, as the editors
    // on the page cover only the rates.
    if (!hasRateRow()) {
        Query->AppendRecord();
        Query->fieldByName(m_rateKey)->setAsString(m_rateName);
    } else {
        Query->EditRecord();
    }
}

// Called from each way out of the rates page. Calling it twice does no harm, since after the first
// call the query is no longer editing.
void TLoanCalculatorForm::SavePendingRates()
{
    if (!Query->isEditing())
        return;
    Panel1->setFocus(); // the focused rate edit writes its text first
    Query->updateRecord();
    saveRates();
}

// After either kind of failure the edit is cancelled, so the typed rates are lost but the form can
// move on. Only the second kind shows a message here.
void TLoanCalculatorForm::saveRates()
{
    try {
        Query->SaveRecord();
    } catch (const AbortError &) {
        // The kit has said why (a stale row, a refused value).
        if (Query->isEditing())
            Query->CancelRecord();
    } catch (const std::exception &err) {
        if (Query->isEditing())
            Query->CancelRecord();
        ShowPromptMsg(m_rateSaveError + QLatin1Char('\n') + QString::fromUtf8(err.what()));
    }
}

void TLoanCalculatorForm::showPage(bool rates)
{
    if (rates) {
        Pages->setCurrentWidget(PanelRate);
        // Without the edit right this does nothing, and the page still shows the rates for
        // reading.
        openRates();
    } else {
        // Saved before the page changes, while the edits being written are still on the visible
        // page.
        SavePendingRates();
        Pages->setCurrentWidget(PanelMoney);
    }
}

void TLoanCalculatorForm::button_closeClick(QObject *sender)
{
    // Saves before the base class starts closing. If closing then raises closeEvent, that call
    // finds nothing left to save.
    SavePendingRates();
    TKQAppPopShowForm::button_closeClick(sender);
}

void TLoanCalculatorForm::closeEvent(QCloseEvent *e)
{
    // Covers closing the window without the button, such as from its title bar.
    SavePendingRates();
    TKQAppPopShowForm::closeEvent(e);
}

} // namespace velmora
