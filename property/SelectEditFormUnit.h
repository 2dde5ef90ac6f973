#pragma once
// The one dialog through which every one-column value list is picked and kept:
// the opener names the list's value column, a caption and the table, opens the
// dialog's query, shows it modally and after OK reads the value column of the
// query's current row. Values are searched, added, changed and deleted in place,
// within the rights the opener hands over.
#include "KQAppPopFormUnit.h"
#include "FieldsData.h"

#include <optional>

class QLabel;

namespace velmora {

class TKQDBEdit;
class TKQEdit;

class TSelectEditForm : public TKQAppPopForm {
    Q_OBJECT
public:
    explicit TSelectEditForm(QWidget *owner = nullptr);
    ~TSelectEditForm() override;

    QLabel *Label1 = nullptr;
    TKQDBEdit *KQDBEdit1 = nullptr; // the value while adding or editing
    TKQEdit *KQEdit1 = nullptr;     // the search text while browsing
    QPushButton *button_all = nullptr;

    // Points the dialog at one value list of the schema (before its query opens).
    // The table and column names that reach SQL are the schema's own; a table that
    // is no value list, or a column that is not its value column, throws DatasetError.
    void SetEditTable(const QString &FieldName, const QString &Caption, const QString &TableName);

    QString fieldName() const { return m_field; }
    QString tableName() const { return m_table; }

protected:
    void FormShow() override;
    void FormCloseQuery(bool &canClose) override;
    void button_saveClick(QObject *sender) override;
    void button_cancelClick(QObject *sender) override;
    void button_OkClick(QObject *sender) override;

private:
    void Search();
    void ShowAll();
    void reopen(const QString &sql);
    void followState();
    void showCurrentValue();
    QWidget *searchBox(QWidget *parent);

    QString m_selectSql;
    QString m_caption;
    QString m_field;
    QString m_table;
};

// Shows the value list `table` (value column `field`) modally under `rights`; the
// value of the row chosen with OK, trimmed, or nullopt when none was chosen.
std::optional<QString> PickEditTableValue(QWidget *owner, const QString &field, const QString &caption,
                                          const QString &table, const TUserRights &rights);

} // namespace velmora
