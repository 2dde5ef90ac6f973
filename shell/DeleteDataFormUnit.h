#pragma once
// Deletes old business data: everything of one top-level project, or all property and sales data.
#include <QDialog>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace velmora {

class TKQThread;

inline const QString kMsgChooseDeleteOption = QStringLiteral("必须选择删除选项");
inline const QString kMsgDeleteAllQuestion = QStringLiteral("是否删除包括房产和收款等全部资料");
inline const QString kMsgDataDeleted = QStringLiteral("数据成功删除");
inline const QString kMsgDataDeleteFailed = QStringLiteral("数据删除失败，全部资料保持不变");

class TDeleteDataForm : public QDialog {
    Q_OBJECT
public:
    explicit TDeleteDataForm(QWidget *parent = nullptr);

    QGroupBox *RadioGroup1;
    QButtonGroup *RadioButtons; // ids 0 and 1 of RadioGroup1
    QPushButton *Button_ok;
    QPushButton *Button_Close;
    TKQThread *Thread;

    // Chooses the project to delete; returns False when the user cancels. The project
    // picker by default; tests may set their own.
    std::function<bool(QString &projectId)> PickProject;

private:
    class TSelectRegionNameRootForm *m_projectPicker = nullptr;

public:

    int ItemIndex() const; // -1 when nothing is chosen
    void setItemIndex(int i);

    void Button_okClick();

    // Statements deleting one project's data, or all data, in the order they run.
    static QList<QPair<QString, QVariantList>> projectStatements(const QString &projectId);
    static QList<QPair<QString, QVariantList>> allStatements();

private:
    bool runStatements(const QList<QPair<QString, QVariantList>> &statements);
};

} // namespace velmora
