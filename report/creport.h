#pragma once
// The template designer: a template grid in a scroll box with the table and cell
// commands, the captions of the caller's fields, variables and display formats,
// undo of the last changes, open and save in the database stores or in .Rep
// files, and print or preview of the template being designed.
#include "FieldsData.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <optional>

class QAction;
class QComboBox;
class QFontComboBox;
class QListWidget;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QToolButton;

class QToolBar;
class QHBoxLayout;
class QGridLayout;

namespace velmora {

class Dataset;
class TReportControl;
class TReportRunTime;

class TCreportForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kUndoDepth = 20;

    explicit TCreportForm(QWidget *parent = nullptr);
    ~TCreportForm() override;

    // Set by the opener before showing.
    TPrintFieldsArray CaptionTable;
    QString PrintIndex;
    QString PrintType; // "M" or "MD"
    QString TemplateTable;
    QString PrintID;
    QString TemplateName;
    QString MasterDataSetPath;
    QPointer<Dataset> BookmarkDataSet;
    QString UnitName;
    QString DataBaseName;

    // Document state.
    bool FileMode = false;
    bool StoredMode = false;
    QString FileName;
    int Zoom = 100;
    bool Saved = true;

    TReportControl *ReportControl1 = nullptr;
    TReportRunTime *ReportRunTime1 = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QListWidget *MasterListBox = nullptr, *DetailListBox = nullptr;
    QPushButton *MasterButton = nullptr, *DetailButton = nullptr;
    QComboBox *FormatBox = nullptr, *VariableBox = nullptr;
    QFontComboBox *FontBox = nullptr;
    QComboBox *SizeBox = nullptr;
    // Bold, italic, underline; left, centre, right; top, middle, bottom.
    QAction *BoldAction = nullptr, *ItalicAction = nullptr, *UnderlineAction = nullptr;
    QAction *AlignActions[6] = {};
    QStatusBar *StatusBar1 = nullptr;

    // The commands, by their object names (menu items and tool buttons share them).
    QAction *action(const char *name) const;

    // False when the file is refused; the designer then keeps its template and file.
    bool OpenTemplateFile(const QString &fileName);
    bool LoadStoredTemplate();
    bool SaveTemplate();
    // True when the template was saved.
    bool SaveTemplateAs();
    void UpdateOldies();
    void FitToWindow();
    void ApplyZoom();
    // Undo of the last template change; false when there is none.
    bool Undo();
    // Closing asks first while there are unsaved changes.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void makeCommands(QMenuBar *bar, QToolBar *tools);
    QHBoxLayout *makeFormatRow();
    QGridLayout *makeFieldLists();
    QAction *addCommand(QMenu *menu, const char *name, const QString &caption, const QKeySequence &key,
                        std::function<void()> run);
    void fillCaptionLists();
    void putCaption(QListWidget *list, bool master);
    void putVariable(const QString &entry);
    bool saveIntoDatabase();
    bool saveIntoFile();
    void openTemplate();
    void closeTemplate();
    void borders();
    void colours();
    void newTable();
    void verticalSplit();
    void diagonal();
    void runPrint(bool preview);
    void applyFontBoxes();
    void applyAlignment();
    void chooseFont();
    void fillPicture();
    void clearPicture();
    void setCaption();
    bool askToSave();
    bool needsCell(const QString &text);

    QList<QByteArray> m_undo;
    QList<QAction *> m_actions;
    bool m_undoing = false;
    bool m_closingAsked = false;
    bool m_savedHere = false; // a save into the database made the catalogue row of PrintID
    // The content of PrintID and its catalogue title as this window last read or saved
    // them: a save writes over them only while the database still holds them.
    std::optional<QByteArray> m_storedContent;
    QString m_storedName;
};

} // namespace velmora
