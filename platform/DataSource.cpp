/*
 * Passes a dataset's signals on to the links of bound controls, and brings text typed there back
 * into the fields. A change goes from the Dataset through the DataSource's signals to each
 * FieldDataLink, which then calls its control's callbacks. Text goes the other way when the
 * dataset asks for it, as it does before a post. Both classes keep their connections in m_conns,
 * so that binding to something else cuts the old ones first. The link's m_modified flag marks text
 * not yet written, and a reload clears it.
 */
#include "DataSource.h"

namespace velmora {

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::~DataSource()
{
    for (auto &c : m_conns)
        QObject::disconnect(c);
}

void DataSource::setDataset(Dataset *ds)
{
    if (ds == m_dataset)
        return;
    for (auto &c : m_conns)
        QObject::disconnect(c);
    m_conns.clear();
    m_dataset = ds;
    if (ds) {
        // Evaluated at each signal, not once at connection, so switching the source or the
        // dataset's controls off takes effect at once. State changes and update requests do not
        // ask it.
        auto quiet = [this] { return !m_enabled || !m_dataset || m_dataset->controlsDisabled(); };
        m_conns << connect(ds, &Dataset::stateChanged, this, [this](DatasetState s) { onState(s); });
        m_conns << connect(ds, &Dataset::scrolled, this, [this, quiet] {
            if (!quiet())
                emit dataChanged(nullptr);
        });
        m_conns << connect(ds, &Dataset::fieldChanged, this, [this, quiet](Field *f) {
            if (!quiet())
                emit dataChanged(f);
        });
        m_conns << connect(ds, &Dataset::recordChanged, this, [this, quiet](int row) {
            // While a record is open each field write is relayed on its own: a whole-record
            // reload then would drop the text still pending in the other bound controls.
            if (!quiet() && row == m_dataset->currentRow() && !m_dataset->isEditing())
                emit dataChanged(nullptr);
        });
        m_conns << connect(ds, &Dataset::rowsReset, this, [this, quiet] {
            if (!quiet()) {
                emit datasetChanged();
                emit dataChanged(nullptr);
            }
        });
        m_conns << connect(ds, &Dataset::controlsEnabled, this, [this] {
            if (m_enabled)
                emit dataChanged(nullptr); // the current record again, after a quiet stretch
        });
        m_conns << connect(ds, &Dataset::updateRecordRequested, this, [this] { emit updateDataRequested(); });
        m_conns << connect(ds, &QObject::destroyed, this, [this] { setDataset(nullptr); });
    }
    // Sent for a null dataset too: state() then reads Inactive and the links empty their controls.
    emit datasetChanged();
    onState(state());
    emit dataChanged(nullptr);
}

void DataSource::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    emit datasetChanged();
    onState(state());
    emit dataChanged(nullptr);
}

void DataSource::onState(DatasetState s)
{
    emit stateChanged(s);
    doStateChange();
}

void DataSource::doStateChange()
{
    if (m_onStateChange)
        m_onStateChange(this);
}

// ---------------------------------------------------------------- field data link

FieldDataLink::FieldDataLink(QObject *parent) : QObject(parent) {}

void FieldDataLink::setDataSource(DataSource *src)
{
    if (src == m_source)
        return;
    for (auto &c : m_conns)
        QObject::disconnect(c);
    m_conns.clear();
    m_source = src;
    if (src) {
        m_conns << connect(src, &DataSource::stateChanged, this, [this](DatasetState) { stateChanged(); });
        m_conns << connect(src, &DataSource::dataChanged, this, [this](Field *f) { dataChanged(f); });
        m_conns << connect(src, &DataSource::datasetChanged, this, [this] { rebind(); });
        m_conns << connect(src, &DataSource::updateDataRequested, this, [this] { updateDataRequested(); });
        m_conns << connect(src, &QObject::destroyed, this, [this] { setDataSource(nullptr); });
    }
    rebind();
}

void FieldDataLink::setFieldName(const QString &name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    rebind();
}

// Looked up by name at each call and not kept: reopening a dataset can delete fields the new
// result lacks, and a stored pointer would dangle.
Field *FieldDataLink::field() const
{
    Dataset *ds = dataset();
    if (!ds || !ds->active() || m_fieldName.isEmpty())
        return nullptr;
    return ds->findField(m_fieldName);
}

void FieldDataLink::setReadOnly(bool ro)
{
    m_readOnly = ro;
    // editing() depends on the flag, so turning read-only on during an edit ends the link's
    // editing and drops its pending mark.
    stateChanged();
}

bool FieldDataLink::canModify() const
{
    Field *f = field();
    return f && !m_readOnly && !f->readOnly() && f->kind() == FieldKind::Data;
}

bool FieldDataLink::editing() const { return canModify() && dataset()->isEditing(); }

bool FieldDataLink::edit()
{
    if (!canModify())
        return false;
    if (!dataset()->isEditing() && m_source->autoEdit())
        dataset()->edit();
    // Asked again, not assumed: with automatic edit off the dataset stays in browse and the answer
    // is false.
    return editing();
}

void FieldDataLink::reset()
{
    m_modified = false;
    if (onDataChange)
        onDataChange();
}

void FieldDataLink::updateRecord()
{
    if (!m_modified || m_inUpdate || !editing())
        return;
    // Writing the field makes the dataset emit fieldChanged, which returns to dataChanged(); the
    // flag keeps that from reloading the control in the middle of its own write.
    m_inUpdate = true;
    try {
        if (onUpdateData)
            onUpdateData();
    } catch (...) {
        // m_modified is left set, so the text still counts as pending and a later call tries
        // again.
        m_inUpdate = false;
        throw;
    }
    m_inUpdate = false;
    m_modified = false;
}

void FieldDataLink::updateDataRequested() { updateRecord(); }

void FieldDataLink::rebind()
{
    const bool act = active();
    if (act != m_active) {
        m_active = act;
        if (onActiveChange)
            onActiveChange(act);
    }
    // Pending text belonged to the former binding and is dropped unwritten. m_active is already up
    // to date here, so stateChanged() does not load the control as well.
    m_modified = false;
    stateChanged();
    if (onDataChange)
        onDataChange();
}

void FieldDataLink::stateChanged()
{
    const bool act = active();
    if (act != m_active) {
        m_active = act;
        if (onActiveChange)
            onActiveChange(act);
        if (onDataChange)
            onDataChange();
    }
    const bool ed = editing();
    if (ed != m_editing) {
        m_editing = ed;
        // After a cancel the mark must not survive, or the old text would be written into the next
        // record edited.
        if (!ed)
            m_modified = false;
        if (onEditingChange)
            onEditingChange(ed);
        emit editingChanged(ed);
    }
}

void FieldDataLink::dataChanged(Field *f)
{
    if (m_inUpdate)
        return;
    Field *mine = field();
    if (f && f != mine)
        return;
    m_modified = false;
    if (onDataChange)
        onDataChange();
}

} // namespace velmora
