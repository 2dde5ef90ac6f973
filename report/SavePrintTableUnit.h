#pragma once
// The two small dialogs of the template stores: the title of a template saved
// into the database, and the list of a key's stored templates to open or delete.
#include "PrintTemplateStore.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmora {

class TSavePrintTableForm : public QDialog {
    Q_OBJECT
public:
    explicit TSavePrintTableForm(QWidget *parent = nullptr);
    QLineEdit *KQEdit1 = nullptr;
    QPushButton *Button_ok = nullptr, *Button_Close = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void okClicked();
};

class TSavePrintTableEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TSavePrintTableEditForm(QWidget *parent = nullptr);
    QString PrintIndex, PrintType, TemplateTable, DataBaseName;
    QListWidget *Grid = nullptr;
    QPushButton *Button_Delete = nullptr, *Button_Ok = nullptr, *Button_Close = nullptr;
    // The chosen template after OK.
    PrintTemplates::CatalogueRow chosen() const;
    void reload();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void okClicked();
    void deleteClicked();
    QList<PrintTemplates::CatalogueRow> m_rows;
};

} // namespace velmora
