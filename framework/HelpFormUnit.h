#pragma once
// The program's own help: Chinese HTML topics installed in the "help" folder
// beside the program, shown in one help window with its contents and a search
// over every topic. Each work window stores its topic number in HelpContextID
// when it is activated; the help command and F1 open the window at that topic.
#include <QDialog>
#include <QList>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace velmora {

// The topic numbers the windows set.
inline constexpr int kHelpMainWindow = 2;
inline constexpr int kHelpEmployees = 19;
inline constexpr int kHelpRoomForms = 20;
inline constexpr int kHelpPayments = 21;
inline constexpr int kHelpRegister = 22; // the register, the sales and the statistics windows
inline constexpr int kHelpPrinting = 23;
inline constexpr int kHelpChart = 24;
inline constexpr int kHelpStatistics = 25;
inline constexpr int kHelpReminders = 26;
inline constexpr int kHelpAdministration = 27;

struct THelpTopic {
    int Context;
    QString File;  // in the help folder
    QString Title;
};
// Every topic, in the order of the contents.
const QList<THelpTopic> &HelpTopics();
// The topic shown for a topic number: its own, or the main window's for an unknown one.
const THelpTopic &HelpTopicOf(int context);
// The folder of the topics: VELMORA_HELP_DIR when set, else "help" beside the program.
QString HelpFolder();

class THelpForm : public QDialog {
    Q_OBJECT
public:
    explicit THelpForm(QWidget *owner = nullptr);

    QListWidget *ContentsList;
    QLineEdit *SearchEdit;
    QPushButton *SearchButton;
    QListWidget *SearchResults;
    QTextBrowser *TextBrowser;

    void ShowTopic(int context);
    // The topics whose text holds `text` (ignoring case), in contents order.
    QList<THelpTopic> Search(const QString &text) const;
    QString currentFile() const { return m_file; }

private:
    void showFile(const QString &file);
    void runSearch();
    QString m_file;
};

// Opens the help window (one for the program, not modal) at the topic.
THelpForm *ShowHelp(QWidget *owner, int context);
// The open help window, if any.
THelpForm *OpenHelpForm();

} // namespace velmora
