/*
 * Deletes business data for good, either that of one project or that of all projects. The OK
 * button turns the chosen option into a list of DELETE statements, built by projectStatements or
 * allStatements, and runStatements executes the list in one transaction while a progress window is
 * shown. For a project the order of the statements matters, because later ones find their rows
 * through what earlier ones removed or left in place. The options are enabled only for a user with
 * the add right for this program.
 */
#include "DeleteDataFormUnit.h"
#include "DialogButtons.h"
#include "RightsNames.h"
#include "SelectRegionNameRootFormUnit.h"
#include "Database.h"
#include "KQChildUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQThreadUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

namespace {
const QString kDb = QString::fromLatin1(kMainDatabaseName);
// The end of the progress bar, not the number of statements: both lists are longer (30 for a
// project, 31 for everything), so runStatements caps the position.
constexpr int kProgressMax = 25;

using Statement = QPair<QString, QVariantList>;

// Without `where` the statement empties the whole table. `table` and `where` go into the SQL as
// text; values belong in `params`, one for each "?" in `where`.
Statement del(const QString &table, const QString &where = QString(), const QVariantList &params = {})
{
    QString sql = QStringLiteral("DELETE FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return {sql, params};
}

// Rows of `table` whose `column` no longer appears in `master`.
Statement orphans(const QString &table, const QString &column, const QString &master)
{
    // The column must have the same name in both tables. By the rules of NOT IN, an empty `master`
    // makes every row with a value in the column an orphan, while a NULL in the master's column
    // makes the condition match nothing.
    return del(table, QStringLiteral("%1 NOT IN (SELECT %1 FROM %2)").arg(column, master));
}
} // namespace

TDeleteDataForm::TDeleteDataForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DeleteDataForm"));
    setWindowTitle(QStringLiteral("数据删除选择窗口"));
    // The project picker, made on first use and kept for the window's life.
    PickProject = [this](QString &projectId) {
        // The picker is a child of this window, which therefore destroys it.
        if (!m_projectPicker)
            m_projectPicker = new TSelectRegionNameRootForm(this);
        QString name;
        // ShowRegionRootSelect reports a cancel as true, PickProject reports a choice as true,
        // hence the negation.
        const bool cancelled = ShowRegionRootSelect(m_projectPicker, name, projectId);
        return !cancelled;
    };
    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioButtons = new QButtonGroup(this);
    auto *groupLayout = new QVBoxLayout(RadioGroup1);
    const QStringList options = {QStringLiteral("删除指定房产项目的全部资料（包括全部收款资料）"),
                                 QStringLiteral("删除全部资料")};
    for (int i = 0; i < options.size(); ++i) {
        auto *r = new QRadioButton(options[i], RadioGroup1);
        // The id is the index in `options`. Button_okClick switches on it, so the order of the
        // texts and the case numbers must change together.
        RadioButtons->addButton(r, i);
        groupLayout->addWidget(r);
    }
    Button_ok = NamedButton(this, "Button_ok", QStringLiteral("确定"));
    Button_Close = NamedButton(this, "Button_Close", QStringLiteral("关闭"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(RadioGroup1);
    v->addLayout(RightButtonRow({Button_ok, Button_Close}));

    Thread = new TKQThread(this);
    Thread->setCaption(QStringLiteral("正在删除数据....."));
    Thread->setProgressBar2(true);
    Thread->SetMax2(kProgressMax);

    // The options can be chosen only with the add right of the program.
    auto *child = new TKQChild(this);
    TUserRights rights;
    // A failed look-up must not keep the window from opening; it opens with the options disabled.
    try {
        child->GetUserRights(velmora::rights::SystemGroup, velmora::rights::DeleteDataProgram, rights, G().CurrentUserID);
    } catch (const std::exception &) {
        rights = TUserRights(); // no database: no rights
    }
    // With the group disabled the user can't check an option, and OK then ends in the prompt to
    // choose one.
    RadioGroup1->setEnabled(rights.Add);

    connect(Button_ok, &QPushButton::clicked, this, &TDeleteDataForm::Button_okClick);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::close);
}

// The id given to addButton: 0 for one project, 1 for everything.
int TDeleteDataForm::ItemIndex() const { return RadioButtons->checkedId(); }

void TDeleteDataForm::setItemIndex(int i)
{
    // An id without a button, such as -1, leaves the present choice as it is.
    if (QAbstractButton *b = RadioButtons->button(i))
        b->setChecked(true);
}

// Rows go from the dependent tables up to the rooms. `c` is the condition for the project's
// regions, used directly on tables that carry the region themselves; tables that know just the
// room use `rooms`.
QList<Statement> TDeleteDataForm::projectStatements(const QString &projectId)
{
    const QString c = BuildRegionCondition(projectId).trimmed();
    // The sub-select reads KQ_ROOM_TABLE when the statement runs, so each statement using it must
    // come before the one that deletes the rooms. Afterwards it would find no room and delete
    // nothing.
    const QString rooms =
        QStringLiteral("ROOM_RECORD_ID IN(SELECT ROOM_RECORD_ID FROM KQ_ROOM_TABLE WHERE ") + c + QLatin1Char(')');
    QList<Statement> s;
    s << del("KQ_ROOM_AWAKE_TABLE", c);
    for (const char *t : {"KQ_REAL_PERTAIN_ROOM_TABLE", "KQ_ROOM_COMMISSION_MONEY_TABLE",
                          "KQ_ROOM_COMMISSION_PAY_MONEY_TABLE", "KQ_ROOM_PAY_MONEY_TABLE", "KQ_PRINT_PAY_MONEY_TABLE",
                          "KQ_REAL_PERTAIN_FACILITY_TABLE", "KQ_ROOM_MASTER_PICTURE_TABLE", "KQ_ROOM_MASTER_FILE_TABLE"})
        s << del(QLatin1String(t), rooms);
    // The detail rows have no link to the project, only to their master row. They can be
    // recognised once the masters are gone, so these two follow the loop above.
    s << orphans("KQ_ROOM_DETAIL_PICTURE_TABLE", "PICTURE_RECORD_ID", "KQ_ROOM_MASTER_PICTURE_TABLE")
      << orphans("KQ_ROOM_DETAIL_FILE_TABLE", "FILE_RECORD_ID", "KQ_ROOM_MASTER_FILE_TABLE");
    for (const char *t : {"SYS_USER_REGION_RIGHT_TABLE", "KQ_SUM_ROOM_TABLE", "KQ_SUM_PAY_MONEY_TABLE"})
        s << del(QLatin1String(t), c);
    // Matched by the chosen project's own id, passed as a parameter, rather than by the region
    // condition.
    s << del("KQ_SUM_PAY_COMMISSION_MONEY_TABLE", "REGION_RECORD_ID = ?", {projectId});
    // KQ_ROOM_TABLE stands last here: from this point on `rooms` selects nothing, and what still
    // hangs on a deleted room is found by the orphan statements below.
    for (const char *t : {"KQ_ROOM_MODEL_TABLE", "KQ_REGION_TEXT_TABLE", "KQ_REGION_MASTER_FILE_TABLE",
                          "KQ_REGION_MASTER_PICTURE_TABLE", "KQ_ROOM_AWAKE_TABLE", "KQ_ROOM_TABLE"})
        s << del(QLatin1String(t), c);
    // Each sweep relies on its master table having been cleaned before it: models, then their
    // master pictures, then the detail pictures of those. The sweeps cover the whole table, so
    // orphans left by other projects go as well.
    s << del("KQ_ROOM_MODEL_TABLE", "REGION_RECORD_ID = ?", {projectId})
      << orphans("KQ_MODEL_MASTER_PICTURE_TABLE", "MODEL_RECORD_ID", "KQ_ROOM_MODEL_TABLE")
      << orphans("KQ_MODEL_DETAIL_PICTURE_TABLE", "PICTURE_RECORD_ID", "KQ_MODEL_MASTER_PICTURE_TABLE")
      << orphans("KQ_REGION_DETAIL_FILE_TABLE", "FILE_RECORD_ID", "KQ_REGION_MASTER_FILE_TABLE")
      << orphans("KQ_REGION_DETAIL_PICTURE_TABLE", "PICTURE_RECORD_ID", "KQ_REGION_MASTER_PICTURE_TABLE")
      << orphans("KQ_ROOM_MASTER_PICTURE_TABLE", "ROOM_RECORD_ID", "KQ_ROOM_TABLE")
      << orphans("KQ_ROOM_DETAIL_PICTURE_TABLE", "PICTURE_RECORD_ID", "KQ_ROOM_MASTER_PICTURE_TABLE")
      << orphans("KQ_CLIENT_OUGHT_MONEY_TABLE", "ROOM_RECORD_ID", "KQ_ROOM_TABLE")
      << orphans("KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE", "ROOM_RECORD_ID", "KQ_ROOM_TABLE");
    return s;
}

// No statement has a condition, so a table named twice is already empty the second time.
QList<Statement> TDeleteDataForm::allStatements()
{
    QList<Statement> s;
    for (const char *t :
         {"KQ_REGION_TABLE", "KQ_ROOM_AWAKE_TABLE", "KQ_REAL_PERTAIN_ROOM_TABLE", "KQ_ROOM_COMMISSION_MONEY_TABLE",
          "KQ_ROOM_COMMISSION_PAY_MONEY_TABLE", "KQ_ROOM_PAY_MONEY_TABLE", "KQ_PRINT_PAY_MONEY_TABLE",
          "KQ_REAL_PERTAIN_FACILITY_TABLE", "KQ_ROOM_MASTER_PICTURE_TABLE", "KQ_ROOM_MASTER_FILE_TABLE",
          "KQ_ROOM_DETAIL_PICTURE_TABLE", "KQ_ROOM_DETAIL_FILE_TABLE", "SYS_USER_REGION_RIGHT_TABLE",
          "KQ_SUM_ROOM_TABLE", "KQ_SUM_PAY_MONEY_TABLE", "KQ_SUM_PAY_COMMISSION_MONEY_TABLE", "KQ_ROOM_MODEL_TABLE",
          "KQ_REGION_TEXT_TABLE", "KQ_REGION_MASTER_FILE_TABLE", "KQ_REGION_MASTER_PICTURE_TABLE",
          "KQ_ROOM_AWAKE_TABLE", "KQ_ROOM_TABLE", "KQ_ROOM_MODEL_TABLE", "KQ_MODEL_MASTER_PICTURE_TABLE",
          "KQ_MODEL_DETAIL_PICTURE_TABLE", "KQ_REGION_DETAIL_FILE_TABLE", "KQ_REGION_DETAIL_PICTURE_TABLE",
          "KQ_ROOM_MASTER_PICTURE_TABLE", "KQ_ROOM_DETAIL_PICTURE_TABLE", "KQ_CLIENT_OUGHT_MONEY_TABLE",
          "KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE"})
        s << del(QLatin1String(t));
    return s;
}

// All statements in one transaction: a failure undoes the ones before it, so no
// project is left half deleted.
bool TDeleteDataForm::runStatements(const QList<Statement> &statements)
{
    // The progress window is started before the transaction and stopped after the try block, so it
    // closes on success and on failure alike.
    Thread->Start();
    Thread->SetPosition2(0);
    bool ok = true;
    try {
        // An exception from any statement leaves the lambda, which makes inTransaction undo the
        // work, and is then turned into the result false. Its text is not passed on; the caller
        // shows a fixed message.
        inTransaction(kDb, [&] {
            int step = 0;
            for (const Statement &st : statements) {
                runSql(kDb, st.first, st.second);
                // Statements 26 and later leave the bar at its end, 25.
                Thread->SetPosition2(qMin(++step, kProgressMax));
                Thread->IsStopped();
            }
        });
    } catch (const std::exception &) {
        ok = false;
    }
    Thread->Stop();
    return ok;
}

void TDeleteDataForm::Button_okClick()
{
    QList<Statement> statements;
    switch (ItemIndex()) {
    case 0: {
        QString projectId;
        // A missing picker, a cancel and a blank id all end here without a message, before any
        // statement is built; a blank id would give a condition for no particular project.
        if (!PickProject || !PickProject(projectId) || projectId.trimmed().isEmpty())
            return;
        statements = projectStatements(projectId.trimmed());
        break;
    }
    case 1:
        if (!AskQuestionFor(this, kMsgDeleteAllQuestion))
            return;
        statements = allStatements();
        break;
    // Reached with id -1, when no option is checked.
    default:
        ShowPromptMsgFor(this, kMsgChooseDeleteOption);
        return;
    }
    if (runStatements(statements))
        ShowPromptMsgFor(this, kMsgDataDeleted);
    else
        ShowErrorMsgFor(this, kMsgDataDeleteFailed);
}

VELMORA_REGISTER_KIND(velmora::kinds::DeleteData, TDeleteDataForm);

} // namespace velmora
