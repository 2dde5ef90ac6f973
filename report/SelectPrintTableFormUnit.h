#pragma once
// The print entry form: the one way every window prints. It lists the templates
// of the caller's print key, prints or previews the chosen one with the caller's
// data, opens the designer to add or change a template, deletes one, and exports
// the caller's rows to a spreadsheet.
#include "KQExcelUnit.h"
#include "PrintTemplateStore.h"
#include "WindowRequests.h"

#include <QDialog>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace velmora {

class TCreportForm;
class RowSource;
class TReportRunTime;

class TSelectPrintTableForm : public QDialog, public TakesRequest<PrintRequest> {
    Q_OBJECT
public:
    explicit TSelectPrintTableForm(QWidget *parent = nullptr);
    ~TSelectPrintTableForm() override;

    void takeRequest(const PrintRequest &request) override;

    PrintRequest Request;
    QString DataBaseName;

    QGroupBox *RadioGroup1 = nullptr;
    QButtonGroup *RadioButtons = nullptr;
    QCheckBox *CheckBox1 = nullptr; // 不满整页按整页打印
    QPushButton *button_Add = nullptr, *button_Edit = nullptr, *Button_Delete = nullptr, *Button_Pre = nullptr,
                *Button_Print = nullptr, *Button_Excel = nullptr, *Button_Close = nullptr;
    TReportRunTime *ReportRunTime1 = nullptr;
    TKQExcel *KQExcel = nullptr;

    // The templates listed (at most the key's limit) and the one located last.
    QList<PrintTemplates::CatalogueRow> Templates;
    PrintTemplates::CatalogueRow Located;

    void FillTemplateList();
    bool LocateTemplate(const QString &name);
    bool LoadSelectedTemplate();

    // Runs with every designer before it is shown (tests drive it from here).
    static void setDesignerHook(std::function<void(TCreportForm *)> hook);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Use { Print, Preview, Change, Delete };
    bool chooseTemplate(Use use);
    bool mayManage();
    void printOrPreview(bool preview);
    void addClicked();
    void editClicked();
    void deleteClicked();
    void excelClicked();
    void runDesigner(TCreportForm &designer);
    std::unique_ptr<RowSource> m_exportRows;
    bool m_listed = false;
};

} // namespace velmora
