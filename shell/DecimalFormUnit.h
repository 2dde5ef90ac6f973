#pragma once
// The decimal settings: for each kind of amount the number of decimal places and
// the rounding mode (KQ_DECIMAL_TABLE).
#include "KQDFormUnit.h"
#include "FieldsData.h"

namespace velmora {

class DBComboBox;
class DBEdit;
class TKQNDBGrid;

class TDecimalForm : public TKQDForm {
    Q_OBJECT
public:
    explicit TDecimalForm(QWidget *owner = nullptr);

    TKQNDBGrid *DBGrid1 = nullptr;
    DBEdit *DBEdit1 = nullptr;         // 项目名称 (FORM_NAME)
    DBEdit *DBEdit2 = nullptr;         // 金额小数位数 (DECIMAL_NUMBER)
    DBComboBox *DBComboBox1 = nullptr; // 进位方式 (SET_ABANDON)

    TFieldsDataRef FieldsData;

private:
    void checkDecimals();
};

} // namespace velmora
