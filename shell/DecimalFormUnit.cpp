#include "DecimalFormUnit.h"

#include "DBControls.h"
#include "Decimal.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "WindowRegistry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

TFieldsData column(const char *name, const QString &caption, const char *type, int width, bool visible,
                   bool required = false)
{
    TFieldsData d;
    d.FieldName = QString::fromLatin1(name);
    d.Caption = caption;
    d.DataType = QString::fromLatin1(type);
    d.Width = width;
    d.Visible = visible;
    d.Required = required;
    return d;
}

} // namespace

TDecimalForm::TDecimalForm(QWidget *owner) : TKQDForm(owner)
{
    setObjectName(QStringLiteral("DecimalForm"));
    setWindowTitle(QStringLiteral("金额小数位数及进位方式设置窗口"));

    DBGrid1 = new TKQNDBGrid(Panel1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setDataSource(DS);
    auto *edits = new QWidget(Panel1);
    edits->setObjectName(QStringLiteral("Panel2"));
    auto *form = new QFormLayout(edits);
    Label1 = new QLabel(QStringLiteral("项目名称"), edits);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("金额小数位数"), edits);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("进位方式"), edits);
    Label3->setObjectName(QStringLiteral("Label3"));
    DBEdit1 = new DBEdit(edits);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(DS);
    DBEdit1->setDataField(QStringLiteral("FORM_NAME"));
    DBEdit2 = new DBEdit(edits);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setDataSource(DS);
    DBEdit2->setDataField(QStringLiteral("DECIMAL_NUMBER"));
    DBComboBox1 = new DBComboBox(edits);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->addItems({QStringLiteral("四舍五入"), QStringLiteral("五舍六入")});
    DBComboBox1->setDataSource(DS);
    DBComboBox1->setDataField(QStringLiteral("SET_ABANDON"));
    form->addRow(Label1, DBEdit1);
    form->addRow(Label2, DBEdit2);
    form->addRow(Label3, DBComboBox1);
    auto *lay = new QVBoxLayout(Panel1);
    lay->addWidget(DBGrid1, 1);
    lay->addWidget(edits);
    resize(620, 420);

    // The descriptor contract: descriptors for query and grid, the check, the
    // program names, the statements, then open.
    TFieldsData formName = column("FORM_NAME", QStringLiteral("项目名称"), "C", 24, true, true);
    formName.EditControl = DBEdit1;
    TFieldsData places = column("DECIMAL_NUMBER", QStringLiteral("金额小数位数"), "N", 12, true, true);
    places.EditControl = DBEdit2;
    TFieldsData mode = column("SET_ABANDON", QStringLiteral("进位方式"), "C", 10, true, true);
    mode.EditControl = DBComboBox1;
    FieldsData = MakeFieldsData({
        formName,
        places,
        mode,
        column("SELL_TAX", QStringLiteral("税率"), "N", 8, false),
        column("EDIT_NAME", QStringLiteral("修改人员"), "C", 10, true),
        column("EDIT_DATE", QStringLiteral("修改日期"), "D", 12, true),
        column("CREATE_NAME", QStringLiteral("建档人员"), "C", 10, false),
        column("CREATE_DATE", QStringLiteral("建档日期"), "D", 12, false),
    });
    Query->SetFieldsData(FieldsData);
    DBGrid1->SetFieldsData(FieldsData);
    Query->DBNGride = DBGrid1;

    TCheckData unique;
    unique.SQLPrefix = QStringLiteral("SELECT FORM_NAME FROM KQ_DECIMAL_TABLE WHERE ");
    unique.Keys[0].FieldName = QStringLiteral("FORM_NAME");
    unique.Keys[0].KeyName = QStringLiteral("FORM_NAME");
    unique.Keys[0].DataType = QStringLiteral("C");
    unique.FocusField = QStringLiteral("FORM_NAME");
    unique.Message = QStringLiteral("项目名称重复");
    unique.Unique = true;
    Query->SetCheckData({unique});

    ComposeName = QStringLiteral("基本数据录入编辑");
    ProgramName = QStringLiteral("金额小数位数及进位方式设置");

    UpdateSQL1->setInsertSql({QStringLiteral("INSERT INTO KQ_DECIMAL_TABLE (FORM_NAME, DECIMAL_NUMBER, SET_ABANDON, "
                                             "SELL_TAX, EDIT_NAME, EDIT_DATE, CREATE_NAME, CREATE_DATE)"),
                              QStringLiteral("VALUES (:FORM_NAME, :DECIMAL_NUMBER, :SET_ABANDON, :SELL_TAX, "
                                             ":EDIT_NAME, :EDIT_DATE, :CREATE_NAME, :CREATE_DATE)")});
    UpdateSQL1->setModifySql({QStringLiteral("UPDATE KQ_DECIMAL_TABLE SET FORM_NAME = :FORM_NAME, "
                                             "DECIMAL_NUMBER = :DECIMAL_NUMBER, SET_ABANDON = :SET_ABANDON, "
                                             "SELL_TAX = :SELL_TAX, EDIT_NAME = :EDIT_NAME, EDIT_DATE = :EDIT_DATE, "
                                             "CREATE_NAME = :CREATE_NAME, CREATE_DATE = :CREATE_DATE"),
                              QStringLiteral("WHERE FORM_NAME = :OLD_FORM_NAME")});
    UpdateSQL1->setDeleteSql({QStringLiteral("DELETE FROM KQ_DECIMAL_TABLE WHERE FORM_NAME = :OLD_FORM_NAME")});
    Query->setHandler(DatasetEvent::BeforePost, [this](Dataset *) { checkDecimals(); });
    Query->setSqlText(QStringLiteral("SELECT  *  FROM  KQ_DECIMAL_TABLE"));
    Query->OpenQuery();
}

void TDecimalForm::FormShow()
{
    TKQDForm::FormShow();
    const Globals &g = G();
    TInsertData createName;
    createName.FieldName = QStringLiteral("CREATE_NAME");
    createName.Kind = QStringLiteral("A");
    createName.Value = g.CurrentUserName;
    TInsertData createDate;
    createDate.FieldName = QStringLiteral("CREATE_DATE");
    createDate.Kind = QStringLiteral("A");
    createDate.Value = g.ServerDate;
    Query->SetInsertData({createName, createDate});
    Query->SetEditData({{QStringLiteral("EDIT_NAME"), g.CurrentUserName}, {QStringLiteral("EDIT_DATE"), g.ServerDate}});
}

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
    throw AbortError(); // the record stays in edit
}

VELMORA_REGISTER_WINDOW("DecimalForm", TDecimalForm);

} // namespace velmora
