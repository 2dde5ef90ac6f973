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

// The stored templates of one key and kind: chosen to open, renamed, deleted.
class TSavePrintTableEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TSavePrintTableEditForm(QWidget *parent = nullptr);
    QString PrintIndex, PrintType, TemplateTable, DataBaseName;
    QLineEdit *PrintNameEdit = nullptr; // the chosen template's title, typed while editing
    QListWidget *Grid = nullptr;
    QPushButton *Button_Edit = nullptr, *Button_Delete = nullptr, *Button_Save = nullptr, *Button_Cancel = nullptr,
                *Button_Ok = nullptr, *Button_Close = nullptr;
    // The chosen template after OK.
    PrintTemplates::CatalogueRow chosen() const;
    void reload();
    bool editing() const { return m_editing; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void okClicked();
    void editClicked();
    void saveClicked();
    void cancelClicked();
    void deleteClicked();
    void followState();
    void showChosen();
    QList<PrintTemplates::CatalogueRow> m_rows;
    bool m_editing = false;
};

} // namespace velmora
