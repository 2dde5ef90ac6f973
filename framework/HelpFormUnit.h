#pragma once
// The program's own help: Chinese HTML topics installed in the "help" folder
// beside the program, shown in one help window with its contents and a search
// over every topic. Each work window stores its topic number in HelpContextID
// when it is activated; the help command and F1 open the window at that topic.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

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
inline constexpr int kHelpSales = 22; // the sales control chart, the money queries and the statistics windows
inline constexpr int kHelpPrinting = 23;
inline constexpr int kHelpReminders = 26;
inline constexpr int kHelpAdministration = 27;
inline constexpr int kHelpRegister = 28;

struct THelpTopic {
    int Context;
    QString File;  // in the help folder
    QString Title;
    // The windows whose activation makes this the topic: class names of the kit's
    // windows ("velmora::TEdificeForm"), matched with their bases.
    QStringList Windows;
};
// Every topic, in the order of the contents.
const QList<THelpTopic> &HelpTopics();
// The topic shown for a topic number: its own, or the main window's for an unknown one.
const THelpTopic &HelpTopicOf(int context);
// The topic number of a window (0: it has none of its own, and keeps the one before).
int HelpContextOfWindow(const QObject *window);
// At a window's activation: the program's topic becomes the window's own, when it has one.
void SetWindowHelpContext(const QWidget *window);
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
// F1 in a window: the help at the window's own topic, else at the program's current one.
THelpForm *ShowWindowHelp(QWidget *window);
// The open help window, if any.
THelpForm *OpenHelpForm();

} // namespace velmora
