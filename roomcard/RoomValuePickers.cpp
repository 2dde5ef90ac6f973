#include "RoomValuePickers.h"

#include "Dataset.h"
#include "DBControls.h"
#include "Field.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "SelectEditFormUnit.h"
#include "SelectEmployeeFormUnit.h"
#include "PropertyRequests.h"
#include "WindowOpener.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
constexpr int kPickerButtonWidth = 19;
// Read-only in every state; the button stays usable.
constexpr int kAlwaysReadOnlyTag = 2;

class TRoomValuePickers : public QObject {
public:
    explicit TRoomValuePickers(const TRoomPickerContext &c) : QObject(c.Form), m_c(c)
    {
        for (int n = 1; n <= 9; ++n) {
            const QString column = QStringLiteral("ROOM_TEXT_FIELD%1").arg(n);
            if (auto *e = editor(column)) {
                connect(e, &TKQCustomComboEdit::OnButtonClick, this, [this, column] { ChooseRoomTextField(column); });
                e->OnSelect = [this, column](bool &keep) { keep = ChooseRoomTextField(column); };
            }
        }
        if (auto *e = editor(QStringLiteral("SELL_EMPLOYEE_NAME")))
            connect(e, &TKQCustomComboEdit::OnButtonClick, this, [this] { ChooseSellEmployee(); });
        if (auto *e = editor(QStringLiteral("ROOM_MODEL"))) {
            // The model is set only through its chooser.
            setControlTag(e, kAlwaysReadOnlyTag);
            e->setReadOnly(true);
            QPalette p = e->palette();
            p.setColor(QPalette::Text, Qt::blue);
            e->setPalette(p);
            connect(e, &TKQCustomComboEdit::OnButtonClick, this, [this] { ChooseRoomModel(); });
        }
        for (const char *c : {"ROOM_DATE_FIELD1", "ROOM_DATE_FIELD2", "SELL_DATE"}) {
            const QString column = QLatin1String(c);
            auto *e = editor(column);
            if (!e)
                continue;
            // The factory's date editors open the calendar from their button already.
            if (!e->property(kDatePickerButton).toBool())
                connect(e, &TKQCustomComboEdit::OnButtonClick, this, [this, e, column] { PickDate(e, column); });
            e->OnSelect = [this, e, column](bool &keep) { keep = DateEnter(e, column); };
        }
    }

private:
    // The button editor of a column, given the pickers' button width.
    TKQDBComboEdit *editor(const QString &column) const
    {
        TKQDBComboEdit *e = m_c.Editors.button(column);
        if (e)
            e->setButtonWidth(kPickerButtonWidth);
        return e;
    }

    Dataset *room() const { return m_c.Room ? m_c.Room() : nullptr; }
    bool editing() const
    {
        Dataset *r = room();
        return r && r->active() && r->isEditing();
    }

    TUserRights rights() const { return m_c.Rights ? m_c.Rights() : TUserRights{}; }
    QWidget *employeePicker() const { return m_c.EmployeePicker ? m_c.EmployeePicker() : nullptr; }
    Dataset *roomModelQuery() const { return m_c.RoomModelQuery ? m_c.RoomModelQuery() : nullptr; }

    void write(const QString &column, const QString &text)
    {
        if (!editing())
            return;
        if (Field *f = room()->findField(column); f && f->kind() == FieldKind::Data)
            f->setAsString(text);
    }

    // Every handler's errors go where a control's go.
    bool guarded(const std::function<void()> &fn) { return guardControl(m_c.Form, fn); }

    // The value list of one free text column; true when it closed without a choice.
    bool ChooseRoomTextField(const QString &column)
    {
        if (!editing())
            return false;
        bool cancelled = true;
        guarded([&] {
            const auto chosen = PickEditTableValue(m_c.Form, column, G().RoomFieldCaption.value(column),
                                                   QStringLiteral("KQ_%1_TABLE").arg(column), rights());
            if (!chosen)
                return;
            write(column, *chosen);
            cancelled = false;
        });
        return cancelled;
    }

    void ChooseSellEmployee()
    {
        if (!editing())
            return;
        auto *picker = qobject_cast<TSelectEmployeeForm *>(employeePicker());
        if (!picker)
            return;
        guarded([&] {
            picker->DepartmentMode = false;
            ForceFocus(picker);
            if (DialogRunner::exec(picker) != QDialog::Accepted)
                return;
            TKQQuery *chosen = picker->Query_Select;
            if (chosen && chosen->active() && !chosen->isEmpty())
                write(QStringLiteral("SELL_EMPLOYEE_NAME"), chosen->fieldByName(QStringLiteral("EMPLOYEE_NAME"))->asString());
        });
    }

    void ChooseRoomModel()
    {
        if (!editing())
            return;
        // Until the model chooser is installed the button does nothing.
        if (!WindowRegistry::has(kRoomModelEditFormKind))
            return;
        guarded([&] {
            const QString region = room()->fieldByName(QStringLiteral("REGION_RECORD_ID"))->asString();
            const QString project = GetRootRegionID(region);
            if (project.isEmpty()) {
                ShowPromptMsg(QStringLiteral("必须选择一个房产项目"));
                return;
            }
            const QString projectName = GetSQLValueStr(
                kDb, QStringLiteral("SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = ?"), {project});
            // The chosen model's columns, read while the chooser is still there.
            QList<std::pair<QString, QString>> chosen;
            bool changed = false;
            const int result = OpenWindow(
                kRoomModelEditFormKind, m_c.Form,
                RoomModelRequest{.ProjectRecordId = project, .ProjectName = projectName, .Rights = rights()},
                {.After = [&](QWidget *w) {
                    changed = WindowChanged(w);
                    if (auto *models = dynamic_cast<const ShowsRoomModel *>(w))
                        if (const std::optional<ChosenRoomModel> m = models->currentRoomModel())
                            chosen = m->Columns;
                }});
            if (changed)
                ReopenModelNames();
            if (result != QDialog::Accepted)
                return;
            for (const auto &[column, value] : chosen)
                write(column, value);
        });
    }

    // New and changed model names, so that the room's model name resolves them.
    void ReopenModelNames()
    {
        Dataset *names = roomModelQuery();
        if (!names)
            return;
        room()->disableControls();
        try {
            names->close();
            names->open();
        } catch (...) {
            room()->enableControls();
            throw;
        }
        room()->enableControls();
    }

    // The calendar from the editor's date, or from the server's today when it is empty;
    // true when a date was chosen.
    bool PickDate(TKQDBComboEdit *e, const QString &column)
    {
        if (!editing())
            return false;
        bool chosen = false;
        guarded([&] {
            const QString picked = SelectDateDialog(e->text(), G().ServerDate);
            if (picked.isEmpty())
                return;
            write(column, picked);
            chosen = true;
        });
        return chosen;
    }

    // Enter in a date editor: the calendar only for an empty editor; the focus stays
    // when it was closed without a date.
    bool DateEnter(TKQDBComboEdit *e, const QString &column)
    {
        if (!editing() || !e->text().trimmed().isEmpty())
            return false;
        return !PickDate(e, column);
    }

    TRoomPickerContext m_c;
};

} // namespace

QObject *AttachRoomValuePickers(const TRoomPickerContext &context)
{
    return new TRoomValuePickers(context);
}

} // namespace velmora
