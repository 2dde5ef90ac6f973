#pragma once
#include "DataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <exception>
#include <functional>

namespace velmora {

// The tag every component of a form may carry: one property ("Tag") for controls,
// data sets, menu items and tool buttons alike.
inline int controlTag(const QObject *o) { return o ? o->property("Tag").toInt() : 0; }
inline void setControlTag(QObject *o, int tag) { o->setProperty("Tag", tag); }

// Errors raised inside a control's event (a text that does not convert, a refused
// post) cannot pass through the event loop: they go to this handler. The default
// shows the error's text; the program installs its application-wide handler.
using ControlErrorHandler = std::function<void(QWidget *, std::exception_ptr)>;
void setControlErrorHandler(ControlErrorHandler h);
void reportControlError(QWidget *w, std::exception_ptr e);
// Runs fn; an exception goes to the control error handler. True when fn went through.
bool guardControl(QWidget *w, const std::function<void()> &fn);

// What every data-aware control shares: its tie to one field of a data source,
// given at construction (`new DBEdit(panel, DS, "COMPANY_NAME")`) or later.
class DataBound {
public:
    virtual ~DataBound() = default;
    DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(DataSource *src) { m_link.setDataSource(src); }
    QString dataField() const { return m_link.fieldName(); }
    // Controls that keep settings taken from the field (a length limit) redo them here.
    virtual void setDataField(const QString &name) { m_link.setFieldName(name); }
    Field *field() const { return m_link.field(); }
    FieldDataLink *dataLink() { return &m_link; }

protected:
    // Binds to `src` and `field` where given; the control's callbacks are set by then.
    void bind(DataSource *src, const QString &field);
    FieldDataLink m_link;
};

// Data-aware single-line edit: shows the field's text, writes it back when the
// edit loses the focus, Enter is pressed or the dataset posts.
class DBEdit : public QLineEdit, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBEdit(QWidget *parent = nullptr, DataSource *src = nullptr, const QString &field = QString());
    // Read-only of the control itself (the data source sets it by state).
    void setDataReadOnly(bool ro);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void load();
    void store();
    bool m_loading = false;
};

// Data-aware drop-down: the field's text among the items; editable or a list.
class DBComboBox : public QComboBox, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly)
public:
    explicit DBComboBox(QWidget *parent = nullptr, DataSource *src = nullptr, const QString &field = QString());
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool ro);

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void load();
    void store();
    bool m_loading = false;
    bool m_readOnly = false;
};

// Data-aware check box: checked when the field holds valueChecked ("是", or true).
class DBCheckBox : public QCheckBox, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly)
public:
    explicit DBCheckBox(QWidget *parent = nullptr, DataSource *src = nullptr, const QString &field = QString());
    QString valueChecked() const { return m_checked; }
    QString valueUnchecked() const { return m_unchecked; }
    void setValueChecked(const QString &v) { m_checked = v; }
    void setValueUnchecked(const QString &v) { m_unchecked = v; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool ro) { m_readOnly = ro; }

protected:
    void nextCheckState() override;

private:
    void load();
    void store();
    QString m_checked = QStringLiteral("是");
    QString m_unchecked = QStringLiteral("否");
    bool m_loading = false;
    bool m_readOnly = false;
};

// Data-aware multi-line text.
class DBMemo : public QPlainTextEdit, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBMemo(QWidget *parent = nullptr, DataSource *src = nullptr, const QString &field = QString());

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void load();
    void store();
    bool m_loading = false;
};

// Data-aware picture of a blob field (BMP, JPEG, PNG), optionally stretched.
class DBImage : public QLabel, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBImage(QWidget *parent = nullptr, DataSource *src = nullptr, const QString &field = QString());
    bool stretch() const { return m_stretch; }
    void setStretch(bool on);
    // Puts picture bytes into the field (the dataset must be editing).
    void loadPicture(const QByteArray &bytes);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void load();
    void showPicture();
    QPixmap m_pixmap;
    bool m_stretch = true;
};

// The rows a lookup control offers: every row of the list source, shown by
// listField, each standing for its keyField value. Tells when the rows change.
class LookupList : public QObject {
    Q_OBJECT
public:
    explicit LookupList(QObject *parent = nullptr);
    DataSource *listSource() const { return m_source; }
    void setListSource(DataSource *src);
    QString keyField() const { return m_keyField; }
    void setKeyField(const QString &name);
    QString listField() const { return m_listField; }
    void setListField(const QString &name);
    // Open with both fields present.
    bool active() const;
    int count() const;
    QString textAt(int row) const;
    QVariant keyAt(int row) const;
    // The row whose key equals `key`; -1 for a null key or none.
    int rowOfKey(const QVariant &key) const;

signals:
    void changed();

private:
    void rebind();
    Field *keyFieldObj() const;
    Field *listFieldObj() const;
    QPointer<DataSource> m_source;
    QMetaObject::Connection m_sourceConn;
    QList<QMetaObject::Connection> m_conns;
    QString m_keyField;
    QString m_listField;
};

// Data-aware lookup drop-down: shows the list row whose key matches the field and
// writes the key of the row the user chooses.
class DBLookupComboBox : public QComboBox, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString keyField READ keyField WRITE setKeyField)
    Q_PROPERTY(QString listField READ listField WRITE setListField)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly)
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr, DataSource *src = nullptr, const QString &field = QString());
    DataSource *listSource() const { return m_list.listSource(); }
    void setListSource(DataSource *src) { m_list.setListSource(src); }
    QString keyField() const { return m_list.keyField(); }
    void setKeyField(const QString &name) { m_list.setKeyField(name); }
    QString listField() const { return m_list.listField(); }
    void setListField(const QString &name) { m_list.setListField(name); }
    LookupList *lookupList() { return &m_list; }
    // The data link's read-only flag.
    bool readOnly() const { return m_link.readOnly(); }
    void setReadOnly(bool ro) { m_link.setReadOnly(ro); }
    // The key value of the item shown (null when none).
    QVariant keyValue() const;
    // Chooses a list row as the user does; false when the field may not change.
    bool choose(int row);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void fill();
    void load();
    void store();
    LookupList m_list;
    bool m_loading = false;
};

// Data-aware lookup list: the list rows, the one matching the field current;
// choosing a row writes its key.
class DBLookupListBox : public QListWidget, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString keyField READ keyField WRITE setKeyField)
    Q_PROPERTY(QString listField READ listField WRITE setListField)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly)
public:
    explicit DBLookupListBox(QWidget *parent = nullptr, DataSource *src = nullptr, const QString &field = QString());
    DataSource *listSource() const { return m_list.listSource(); }
    void setListSource(DataSource *src) { m_list.setListSource(src); }
    QString keyField() const { return m_list.keyField(); }
    void setKeyField(const QString &name) { m_list.setKeyField(name); }
    QString listField() const { return m_list.listField(); }
    void setListField(const QString &name) { m_list.setListField(name); }
    LookupList *lookupList() { return &m_list; }
    bool readOnly() const { return m_link.readOnly(); }
    void setReadOnly(bool ro) { m_link.setReadOnly(ro); }
    QVariant keyValue() const;
    bool choose(int row);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void fill();
    void load();
    void store();
    LookupList m_list;
    bool m_loading = false;
};

} // namespace velmora
