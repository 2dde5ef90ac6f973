/*
 * Lets the user edit the decimal places and rounding mode kept for each kind of amount in
 * KQ_DECIMAL_TABLE. The constructor describes the columns once, and the grid, the editors and the
 * query are all built from that description. Before a record is posted, checkDecimals reads the
 * number typed in DBEdit2 and stops the post when it is out of range. After a save or a delete the
 * remembered settings are dropped.
 */
#include "DecimalFormUnit.h"

#include "DBControls.h"
#include "Decimal.h"
#include "EditorFactory.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QVBoxLayout>

namespace velmora {

TDecimalForm::TDecimalForm(QWidget *owner) : TKQDForm(owner)
{
    setObjectName(QStringLiteral("DecimalForm"));
    setWindowTitle(QStringLiteral("金额小数位数及进位方式设置窗口"));
    ComposeName = QStringLiteral("基本数据录入编辑");
    ProgramName = QStringLiteral("金额小数位数及进位方式设置");
    setTable(QStringLiteral("KQ_DECIMAL_TABLE"));

    // EDIT_NAME, EDIT_DATE, CREATE_NAME and CREATE_DATE are given no caption here;
    // FillAuditCaptions has to run before MakeFieldsData turns the array into the shared
    // description.
    TFieldsDataArray fields{
        {.FieldName = "FORM_NAME", .Caption = "项目名称", .DataType = "C", .Width = 24, .Required = true},
        {.FieldName = "DECIMAL_NUMBER", .Caption = "金额小数位数", .DataType = "N", .Width = 12, .Required = true},
        {.FieldName = "SET_ABANDON", .Caption = "进位方式", .DataType = "C", .Width = 10, .Required = true},
        {.FieldName = "SELL_TAX", .Caption = "税率", .DataType = "N", .Width = 8, .Visible = false},
        {.FieldName = "EDIT_NAME", .DataType = "C", .Width = 10},
        {.FieldName = "EDIT_DATE", .DataType = "D", .Width = 12},
        {.FieldName = "CREATE_NAME", .DataType = "C", .Width = 10, .Visible = false},
        {.FieldName = "CREATE_DATE", .DataType = "D", .Width = 12, .Visible = false},
    };
    FillAuditCaptions(fields);
    FieldsData = MakeFieldsData(fields);
    Query->SetFieldsData(FieldsData);
    DBGrid1 = Query->MakeListGrid(Panel1, DS, QStringLiteral("DBGrid1"));
    // Each Into(...) hands the created editor to the member of that name. checkDecimals reads
    // DBEdit2, so the panel has to exist before a record can be posted.
    QWidget *edits = editorFactory(FieldsData).makePanel(
        Panel1, QStringLiteral("Panel2"), QString(),
        {{.FieldName = "FORM_NAME", .Name = "DBEdit1", .Into = Into(DBEdit1)},
         {.FieldName = "DECIMAL_NUMBER", .Name = "DBEdit2", .Into = Into(DBEdit2)},
         {.FieldName = "SET_ABANDON", .Name = "DBComboBox1", .Items = {"四舍五入", "五舍六入"}, .Into = Into(DBComboBox1)}});
    auto *lay = new QVBoxLayout(Panel1);
    lay->addWidget(DBGrid1, 1);
    lay->addWidget(edits);
    resize(620, 420);

    // Each FORM_NAME may stand in the table once; a second record with the same name is refused
    // with this message and the focus goes to the name.
    Query->SetCheckData({{.SQLPrefix = "SELECT FORM_NAME FROM KQ_DECIMAL_TABLE WHERE ",
                          .Keys = {{{.FieldName = "FORM_NAME", .KeyName = "FORM_NAME", .DataType = "C"}}},
                          .FocusField = "FORM_NAME",
                          .Message = "项目名称重复",
                          .Unique = true}});
    Query->setHandler(DatasetEvent::BeforePost, [this](Dataset *) { checkDecimals(); });
    // The windows opened after a save or a delete read the settings again.
    Query->setHandler(DatasetEvent::AfterPost, [](Dataset *) { ForgetDecimalSettings(); });
    Query->setHandler(DatasetEvent::AfterDelete, [](Dataset *) { ForgetDecimalSettings(); });
    // Opened last, when the columns, the checks and the handlers are in place.
    Query->OpenQuery();
}

// Accepts 0 to 2: "2" passes, "3" and "-1" are each refused with their own message. Text that is
// no number gives an empty `places` and is not refused here; the column itself is marked as
// required.
void TDecimalForm::checkDecimals()
{
    const auto places = Decimal::parse(DBEdit2->text().trimmed());
    QString refusal;
    if (places && places->isNegative())
        refusal = QStringLiteral("金额小数位数不能小于零");
    else if (places && *places > Decimal(2))
        refusal = QStringLiteral("金额小数位数不能大于二");
    if (refusal.isEmpty())
        return;
    ShowPromptMsg(refusal);
    DBEdit2->setFocus();
    // Thrown from the BeforePost handler, so the post does not go on.
    throw AbortError(); // the record stays in edit
}

VELMORA_REGISTER_KIND(velmora::kinds::Decimal, TDecimalForm);

} // namespace velmora
