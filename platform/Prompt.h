#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class QDialog;

namespace velmora {

// Every message box and question of the program goes through one service, so
// that tests can record messages and script answers instead of waiting on a box.
class PromptService {
public:
    enum class Icon { Warning, Error, Question, Information };
    virtual ~PromptService() = default;
    virtual void message(QWidget *owner, const QString &caption, const QString &text, Icon icon) = 0;
    virtual bool question(QWidget *owner, const QString &caption, const QString &text) = 0;

    static PromptService &instance();
    // Installs a service (tests); nullptr restores the real boxes.
    static void install(PromptService *service);
};

// The real boxes: always on top, owned by the given window or the active one.
class BoxPromptService : public PromptService {
public:
    void message(QWidget *owner, const QString &caption, const QString &text, Icon icon) override;
    bool question(QWidget *owner, const QString &caption, const QString &text) override;
};

// Keeps every message and answers questions from a script (default: No).
class PromptRecorder : public PromptService {
public:
    struct Entry {
        QString caption;
        QString text;
        Icon icon;
    };
    void message(QWidget *owner, const QString &caption, const QString &text, Icon icon) override;
    bool question(QWidget *owner, const QString &caption, const QString &text) override;

    void answer(bool yes) { m_answers.append(yes); }
    void answers(std::initializer_list<bool> list) { for (bool b : list) m_answers.append(b); }
    void clear() { m_entries.clear(); m_answers.clear(); }
    const QList<Entry> &entries() const { return m_entries; }
    QStringList texts() const;
    QString last() const { return m_entries.isEmpty() ? QString() : m_entries.last().text; }
    bool contains(const QString &text) const { return texts().contains(text); }

private:
    QList<Entry> m_entries;
    QList<bool> m_answers;
};

// Installs a recorder for a scope.
class ScopedPromptRecorder : public PromptRecorder {
public:
    ScopedPromptRecorder() { PromptService::install(this); }
    ~ScopedPromptRecorder() override { PromptService::install(nullptr); }
};

// Runs modal dialogs. Tests install a script that acts on the dialog (by control
// names) and returns the result, instead of entering a modal loop.
class DialogRunner {
public:
    using Script = std::function<int(QDialog *)>;
    static int exec(QDialog *dialog);
    // Scripts are taken in order; a script is used for one dialog.
    static void push(Script script);
    static void clear();
    static bool scripted();
};

} // namespace velmora
