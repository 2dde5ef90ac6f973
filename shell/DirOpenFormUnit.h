#pragma once
// The program's own directory chooser: a drive list bound to a directory list,
// the path of the selected directory in an edit, one level up, OK and Cancel.
#include <QDialog>
#include <QObject>
#include <QString>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;

namespace velmora {

class TDirOpenForm : public QDialog {
    Q_OBJECT
public:
    explicit TDirOpenForm(QWidget *parent = nullptr);

    QComboBox *DriveComboBox1;     // "目录搜寻"
    QListView *DirectoryListBox1;
    QLineEdit *Edit1;              // "目录名称"
    QToolButton *UpButton;
    QPushButton *Button_ok;
    QPushButton *Button_Close;

    // Shows this directory in the list (and its drive in the combo).
    void setDirectory(const QString &path);
    QString currentDirectory() const { return m_current; }
    // The edit's trimmed text with a trailing "/" (empty when the edit is empty).
    QString chosenDirectory() const;

    void Button_okClick();
    void UpButtonClick();

private:
    void showPath();

    QFileSystemModel *m_model;
    QString m_current;
};

// Owns a chooser for one run: Execute shows it modally, Directory holds the choice.
class TOpenDirDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenDirDialog(QObject *parent = nullptr);

    // Caption "选择要存放的目录" when set, else "选择要保存的目录".
    bool StoreCaption = false;
    // The report font of the GB language setting ("宋体", size 9), else a
    // traditional-Chinese font of size 11.
    bool GBLanguage = true;
    QString InitialDirectory;
    QString Directory; // with a trailing "/" after OK

    bool Execute();
};

// Where the folder and file pickers of backup, restore and pictures open: the
// stored backup folder when it exists, else the user's documents folder.
QString PickerStartFolder();

} // namespace velmora
