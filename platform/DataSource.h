#pragma once
#include "Dataset.h"

#include <QPointer>

namespace velmora {

// Between a dataset and its controls: relays state, scroll and data changes (not
// while the dataset's controls are disabled) and collects the bound links.
class DataSource : public QObject {
    Q_OBJECT
public:
    using StateHandler = std::function<void(DataSource *)>;

    explicit DataSource(QObject *parent = nullptr);
    ~DataSource() override;

    Dataset *dataset() const { return m_dataset; }
    void setDataset(Dataset *ds);
    DatasetState state() const { return m_dataset ? m_dataset->state() : DatasetState::Inactive; }
    bool isEditing() const { return m_dataset && m_dataset->isEditing(); }
    // Typing into a control starts editing (off for the program's own data source).
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);

    // The form's own state-change handler; runs after the data source's own work.
    void setOnStateChange(StateHandler h) { m_onStateChange = std::move(h); }
    StateHandler onStateChange() const { return m_onStateChange; }

signals:
    void stateChanged(velmora::DatasetState state);
    void dataChanged(velmora::Field *field); // null: the whole record (scroll, open, refresh)
    void datasetChanged();
    void updateDataRequested();

protected:
    // Runs on every state change of the dataset: the default calls the form's handler.
    virtual void doStateChange();

private:
    void onState(DatasetState s);
    QPointer<Dataset> m_dataset;
    QList<QMetaObject::Connection> m_conns;
    bool m_autoEdit = true;
    bool m_enabled = true;
    StateHandler m_onStateChange;
};

// The tie of one control to one field of a data source.
class FieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit FieldDataLink(QObject *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *src);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    Field *field() const; // null when not bound or the dataset is closed
    Dataset *dataset() const { return m_source ? m_source->dataset() : nullptr; }
    bool active() const { return dataset() && dataset()->active(); }

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool ro);
    // The control may write: bound, active, field writable, link not read-only.
    bool canModify() const;
    // The dataset is editing (edit or insert) and the link may write.
    bool editing() const;
    // Starts editing when the data source allows automatic edit; true when editing afterwards.
    bool edit();
    bool modified() const { return m_modified; }
    void setModified() { m_modified = true; }
    // Reload the control from the field (drops pending text).
    void reset();
    // Write pending text of the control into the field now.
    void updateRecord();

    // The control's side: load from the field, and write its text into the field.
    std::function<void()> onDataChange;
    std::function<void()> onUpdateData;
    std::function<void(bool)> onEditingChange;
    std::function<void(bool)> onActiveChange;

signals:
    void editingChanged(bool editing);

private:
    void rebind();
    void stateChanged();
    void dataChanged(Field *f);
    void updateDataRequested();

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_conns;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_editing = false;
    bool m_active = false;
    bool m_inUpdate = false;
};

} // namespace velmora
