#pragma once
// A small room form for the tests of the money rules and the value pickers: the
// one-record pop-up base form carrying the room editors under their forms' object
// names, on a room dataset of KQ_ROOM_TABLE with its model name looked up, and the
// rules and pickers attached as the room windows attach them. The buttons of the
// six sub-window editors stand in for their windows: a click writes the total the
// test set for that column into the row, as the window would.
#include "WindowKinds.h"
#include "RequestStandIn.h"
#include "DataWindowFixture.h"
#include "KQBasePopFormUnit.h"
#include "KQChildUnit.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQGlobalUnit.h"
#include "KQLEditUnit.h"
#include "KQQueryUnit.h"
#include "RoomFieldEditors.h"
#include "RoomMoneyRules.h"
#include "RoomValuePickers.h"
#include "SelectClientRoomPertainFacilityFormUnit.h"
#include "SelectClientRoomPertainRoomFormUnit.h"
#include "SqlQuery.h"
#include "TableStatements.h"
#include "WindowRegistry.h"

#include <QDialog>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QTest>

namespace velmora::test {

inline const QString kRoomDb = QString::fromLatin1(kMainDatabaseName);

// The building the rooms of these tests stand in: 1栋 (001001) of project 一期 (001).
inline const QString kRoomBuilding = QStringLiteral("001001");

inline void seedProject()
{
    registerRows::addRegion("001", kRootRegionID, "一期", 1, {});
    registerRows::addRegion(kRoomBuilding, "001", "1栋", 1, {});
}

// The stored value of a room column as exact text: "" for null, else the decimal
// without trailing zeros, or the text.
inline QString storedRoomValue(const QString &recordId, const QString &column)
{
    const QVariant v = storedValue(kRoomDb, "KQ_ROOM_TABLE", "ROOM_RECORD_ID = ?", {recordId}, column);
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().normalized().toString();
    return v.toString().trimmed();
}

// Each test starts with no message, no dialog script and the globals of user 张三.
inline void startRoomFormTest()
{
    startWindowTest();
    G().CurrentUserName = QStringLiteral("张三");
}

// Clicks the button of the named button editor.
inline void clickEditButton(QWidget *form, const QString &editor)
{
    if (auto *e = control<TKQDBComboEdit>(form, editor))
        QTest::mouseClick(e->button(), Qt::LeftButton);
}

// An empty dialog named by the window kind it stands in for, keeping the requests it took.
using WindowStandIn = RequestStandIn;

// The room cards' windows of other folders as stand-ins (a kind already registered
// keeps its window), with the attached rooms and facilities windows of the register
// linked in by use.
inline void registerRoomCardWindows(const QStringList &standIns)
{
    // Naming the classes links their folder's registrations in; the registry must then hold them.
    [[maybe_unused]] const QMetaObject *linked[] = {&TSelectClientRoomPertainRoomForm::staticMetaObject,
                                                    &TSelectClientRoomPertainFacilityForm::staticMetaObject};
    QVERIFY(WindowRegistry::has(kinds::PertainRooms));
    QVERIFY(WindowRegistry::has(kinds::PertainFacilities));
    // Stand-ins take the place of the real windows, linked or not.
    for (const QString &kind : standIns)
        WindowRegistry::add(kind, [kind](QWidget *owner) -> QWidget * { return new WindowStandIn(kind, owner); });
}

// The room rows in room number order, with the model name looked up as the register does.
struct RoomDataset {
    SqlQuery models;
    TKQQuery query;
    UpdateSql update;
    RoomDataset()
    {
        models.setObjectName("QyRoomModel");
        models.setDatabaseName(kRoomDb);
        models.setSqlText("SELECT MODEL_RECORD_ID,ROOM_MODEL FROM KQ_ROOM_MODEL_TABLE");
        models.open();
        query.setObjectName("Query");
        query.setDatabaseName(kRoomDb);
        query.UseTable("KQ_ROOM_TABLE", &update);
        query.setSqlText("SELECT * FROM KQ_ROOM_TABLE ORDER BY ROOM_ID");
        query.addLookupField("ROOM_MODEL", FieldType::String, 20, &models, "MODEL_RECORD_ID", "MODEL_RECORD_ID",
                             "ROOM_MODEL");
        // A new room: a record id of the server's time, in the register's selected region.
        query.SetInsertData({{.FieldName = "ROOM_RECORD_ID", .Kind = "T", .Length = 12}});
        query.setHandler(DatasetEvent::AfterInsert,
                         [](Dataset *d) { d->fieldByName("REGION_RECORD_ID")->setAsString("001001"); });
        query.OpenQuery();
    }
};

class RoomTestForm : public TKQBasePopEditShowForm {
public:
    // Totals the stand-in sub-windows write, by column.
    QHash<QString, QString> SubWindowTotals;
    // The model names the room's model name is looked up in.
    QPointer<Dataset> RoomModels;
    // The editors made, by object name, as the room forms hold theirs.
    TRoomFieldEditors Editors;

    RoomTestForm(TKQQuery *room, const TRoomMoneySettings &settings, QWidget *employeePicker = nullptr)
    {
        setObjectName("RoomTestForm");
        EditQuery = room;
        Rights.Add = Rights.Edit = Rights.Delete = Rights.Browse = Rights.Print = Rights.Verify = true;
        auto *grid = new QGridLayout(Panel1);
        const EditorFactory factory(DS, "KQ_ROOM_TABLE");
        int n = 0;
        auto place = [&](QWidget *w, const QString &caption) {
            grid->addWidget(new QLabel(caption, Panel1), n / 3, (n % 3) * 2);
            grid->addWidget(w, n / 3, (n % 3) * 2 + 1);
            Editors.add(w);
            ++n;
            return w;
        };
        auto plain = [&](const char *field, TEditorKind kind = TEditorKind::Auto, const QStringList &items = {}) {
            const QString f = QLatin1String(field);
            place(factory.makeEditor({.FieldName = f, .Name = "KQDBEdit_" + f, .Kind = kind, .Items = items}, Panel1), f);
        };
        auto unit = [&](const char *field, const QString &caption, bool readOnly = false) {
            auto *e = new TKQLDBComboEdit(Panel1);
            e->setObjectName(QStringLiteral("KQDBEdit_") + QLatin1String(field));
            e->setButtonCaption(caption);
            e->setEditType(etFloat);
            e->setMaxLength(12);
            e->setDataSource(DS);
            e->setDataField(QLatin1String(field));
            if (readOnly)
                setControlTag(e, 2);
            place(e, QLatin1String(field));
        };
        auto button = [&](const char *field, TEditorKind kind = TEditorKind::Text) {
            const QString f = QLatin1String(field);
            QWidget *w = kind == TEditorKind::Date
                             ? factory.makeEditor({.FieldName = f, .Name = "KQDBComboEdit_" + f, .Kind = kind}, Panel1)
                             : nullptr;
            auto *e = w ? static_cast<TKQDBComboEdit *>(w) : new TKQDBComboEdit(Panel1);
            if (!w) {
                e->setObjectName("KQDBComboEdit_" + f);
                e->setDataSource(DS);
                e->setDataField(f);
            }
            place(e, f);
            return e;
        };

        plain("ROOM_ID");
        plain("CLIENT_NAME");
        unit("PUBLIC_AREA", "平米");
        unit("INSIDE_AREA", "平米");
        unit("BUILD_AREA", "平米");
        place(factory.makeEditor({.FieldName = "SELL_AREA", .Name = "KQDBComboBox_SELL_AREA",
                                  .Items = {"按建筑面积", "按套内面积", "按房屋销售"}},
                                 Panel1),
              "SELL_AREA");
        plain("SELL_AREA");
        unit("REAL_SELL_PRICE", "元");
        unit("REAL_ROOM_MONEY", "元");
        for (const char *f : {"REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY", "ROOM_FIRST_PAY_MONEY",
                              "ROOM_PAY_MONEY", "COMMISSION_MONEY", "COMMISSION_PAY_MONEY"}) {
            TKQDBComboEdit *e = button(f);
            setControlTag(e, 2);
            const QString column = QLatin1String(f);
            QObject::connect(e, &TKQCustomComboEdit::OnButtonClick, e, [this, column] {
                if (EditQuery->isEditing() && SubWindowTotals.contains(column))
                    EditQuery->fieldByName(column)->setAsString(SubWindowTotals.value(column));
            });
        }
        unit("REAL_ROOM_SUM_MONEY", "元", true);
        unit("ROOM_OWE_MONEY", "元", true);
        unit("COMMISSION_OWE_MONEY", "元", true);
        for (int i = 1; i <= 9; ++i)
            button(qPrintable(QStringLiteral("ROOM_TEXT_FIELD%1").arg(i)));
        button("SELL_EMPLOYEE_NAME");
        button("ROOM_MODEL");
        // Two date editors from the factory, one made by hand.
        button("SELL_DATE", TEditorKind::Date);
        button("ROOM_DATE_FIELD1", TEditorKind::Date);
        button("ROOM_DATE_FIELD2")->setEditType(etDate);

        AttachRoomMoneyRules(this, room, Editors.moneyEditors(), settings);
        // The pickers work on the form's EditQuery, as the room forms' do.
        AttachRoomValuePickers({.Form = this,
                                .Editors = Editors,
                                .Room = [this] { return static_cast<Dataset *>(EditQuery.data()); },
                                .EmployeePicker = [employeePicker] { return employeePicker; },
                                .RoomModelQuery = [this] { return RoomModels.data(); },
                                .Rights = [this] { return Rights; }});
        resize(1100, 560);
    }

    template <class T = QWidget> T *editor(const QString &name) const { return findChild<T *>(name); }
};

} // namespace velmora::test
