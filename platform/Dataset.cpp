#include "Dataset.h"

#include "ByteWidth.h"

#include <QMetaMethod>

#include <atomic>
#include <algorithm>

namespace velmora {

namespace {

// Runs a function on scope exit (restores flags when a hook throws).
template <typename F>
struct Finally {
    F f;
    ~Finally() { f(); }
};
template <typename F>
Finally<F> finally(F f) { return Finally<F>{std::move(f)}; }

QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Calls `f` with each name of a ';'-separated list, trimmed: a single name, the common
// case of lookups made while painting, goes on as it stands, without a list.
template <typename F>
void forEachName(const QString &names, F &&f)
{
    if (!names.contains(QLatin1Char(';'))) {
        if (const QString t = names.trimmed(); !t.isEmpty())
            f(t);
        return;
    }
    for (const QString &n : splitNames(names))
        f(n);
}

// A lookup key's text as UTF-8: a stored text as it lies, anything else as its plain text.
void appendKeyText(std::string &key, const ValueRef &v)
{
    if (v.isStored() && v.kind() == StoreKind::Text) {
        const QByteArrayView b = v.bytes();
        key.append(b.data(), size_t(b.size()));
    } else if (!v.isNull()) {
        key += v.toString().toStdString();
    }
}

} // namespace

Dataset::Dataset(QObject *parent) : QObject(parent) {}

Dataset::~Dataset() = default;

QString Dataset::stateName(DatasetState s)
{
    switch (s) {
    case DatasetState::Inactive: return QStringLiteral("inactive");
    case DatasetState::Opening: return QStringLiteral("opening");
    case DatasetState::Browse: return QStringLiteral("browse");
    case DatasetState::Edit: return QStringLiteral("edit");
    case DatasetState::Insert: return QStringLiteral("insert");
    }
    return {};
}

// ---------------------------------------------------------------- fields

void Dataset::fieldsChanged()
{
    static std::atomic<quint64> serials{0};
    m_fieldsSerial = ++serials;
}

Field *Dataset::findField(const QString &name) const
{
    // Names mostly come as stored (upper case, no blanks): those are found without a copy.
    if (const auto it = m_byName.constFind(name); it != m_byName.constEnd())
        return *it;
    return m_byName.value(name.trimmed().toUpper(), nullptr);
}

Field *Dataset::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw DatasetError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name.trimmed().toUpper()));
    return f;
}

Field *Dataset::defineField(const QString &name, FieldType type, int size, int scale)
{
    if (m_state != DatasetState::Inactive)
        throw DatasetError(QStringLiteral("Cannot define fields of an open dataset"));
    if (findField(name))
        throw DatasetError(QStringLiteral("Duplicate field name '%1'").arg(name));
    auto f = std::make_unique<Field>(this, name, type, size, scale, FieldKind::Data);
    if (type == FieldType::Decimal)
        f->m_precision = 18;
    Field *p = f.get();
    m_byName.insert(p->fieldName(), p);
    fieldsChanged();
    // Data fields come before the calculated and lookup ones in storage, not necessarily in order.
    m_fields.push_back(std::move(f));
    m_order.push_back(p);
    return p;
}

Field *Dataset::addCalculatedField(const QString &name, FieldType type, int size, int scale)
{
    if (m_state != DatasetState::Inactive)
        throw DatasetError(QStringLiteral("Cannot add fields to an open dataset"));
    if (findField(name))
        throw DatasetError(QStringLiteral("Duplicate field name '%1'").arg(name));
    auto f = std::make_unique<Field>(this, name, type, size, scale, FieldKind::Calculated);
    Field *p = f.get();
    m_byName.insert(p->fieldName(), p);
    fieldsChanged();
    m_fields.push_back(std::move(f));
    m_order.push_back(p);
    return p;
}

Field *Dataset::addLookupField(const QString &name, FieldType type, int size, Dataset *lookupDataset,
                               const QString &keyFields, const QString &lookupKeyFields,
                               const QString &lookupResultField)
{
    Field *p = addCalculatedField(name, type, size, 0);
    p->m_kind = FieldKind::Lookup;
    p->setLookup(lookupDataset, keyFields, lookupKeyFields, lookupResultField);
    return p;
}

void Dataset::moveField(Field *f, int newIndex)
{
    auto it = std::find(m_order.begin(), m_order.end(), f);
    if (it == m_order.end())
        return;
    const int old = int(it - m_order.begin());
    newIndex = std::clamp(newIndex, 0, int(m_order.size()) - 1);
    if (old == newIndex)
        return;
    m_order.erase(it);
    m_order.insert(m_order.begin() + newIndex, f);
    layoutChanged();
}

// While the controls are disabled field changes are gathered into one notice at the end.
void Dataset::layoutChanged()
{
    if (m_disableCount > 0) {
        m_layoutPending = true;
        return;
    }
    emit fieldsLayoutChanged();
}

int Dataset::slotCount() const { return int(m_fields.size()); }

// Storage slots: data fields first (in the order they were declared), then the rest.
void Dataset::renumber(std::vector<std::unique_ptr<Field>> &fields, int *dataCount)
{
    int n = 0;
    for (auto &f : fields)
        if (f->kind() == FieldKind::Data)
            f->m_fieldNo = n++;
    *dataCount = n;
    for (auto &f : fields)
        if (f->kind() != FieldKind::Data)
            f->m_fieldNo = n++;
}

void Dataset::beginFields()
{
    m_prevData.clear();
    for (Field *f : m_order)
        if (f->kind() == FieldKind::Data)
            m_prevData.push_back(f);
    // Storage numbers of the new result are assigned as fields arrive.
    for (auto &f : m_fields)
        if (f->kind() == FieldKind::Data)
            f->m_fieldNo = -1;
    m_dataFieldCount = 0;
}

Field *Dataset::addDataField(const QString &name, FieldType type, int size, int precision, int scale,
                             const QString &declType)
{
    const QString upper = name.trimmed().toUpper();
    Field *f = findField(upper);
    if (f && f->kind() == FieldKind::Data && f->m_fieldNo < 0) {
        // Same field as in the last result: keep its label, width, visibility, tag and place.
        const bool typeChanged = f->m_type != type || f->m_size != size;
        f->m_type = type;
        if (typeChanged)
            f->m_displayWidth = defaultDisplayWidth(type, size);
        f->m_size = size;
    } else {
        QString unique = upper;
        for (int k = 1; findField(unique) && findField(unique)->m_fieldNo >= 0; ++k)
            unique = upper + QStringLiteral("_%1").arg(k);
        auto nf = std::make_unique<Field>(this, unique, type, size, scale, FieldKind::Data);
        f = nf.get();
        m_byName.insert(unique, f);
        m_fields.push_back(std::move(nf));
        fieldsChanged();
    }
    f->m_precision = precision;
    f->m_scale = scale;
    f->m_declType = declType;
    f->m_fieldNo = m_dataFieldCount++;
    return f;
}

void Dataset::endFields()
{
    fieldsChanged();
    // Fields of the last result that this one lacks go.
    for (auto it = m_fields.begin(); it != m_fields.end();) {
        Field *f = it->get();
        if (f->kind() == FieldKind::Data && f->m_fieldNo < 0) {
            m_byName.remove(f->fieldName());
            m_order.erase(std::remove(m_order.begin(), m_order.end(), f), m_order.end());
            it = m_fields.erase(it);
        } else {
            ++it;
        }
    }
    // Storage order: data fields by their result position.
    std::stable_sort(m_fields.begin(), m_fields.end(), [](const auto &a, const auto &b) {
        const bool ad = a->kind() == FieldKind::Data, bd = b->kind() == FieldKind::Data;
        if (ad != bd)
            return ad;
        return ad && a->m_fieldNo < b->m_fieldNo;
    });
    std::vector<Field *> data;
    for (auto &f : m_fields)
        if (f->kind() == FieldKind::Data)
            data.push_back(f.get());
    std::vector<Field *> prevSorted = m_prevData;
    std::vector<Field *> sameSet = data;
    std::sort(prevSorted.begin(), prevSorted.end());
    std::sort(sameSet.begin(), sameSet.end());
    if (prevSorted != sameSet) {
        // A different result: fields in result order, calculated and lookup fields after them.
        std::vector<Field *> order = data;
        for (Field *f : m_order)
            if (f->kind() != FieldKind::Data)
                order.push_back(f);
        m_order = order;
    }
    renumber(m_fields, &m_dataFieldCount);
    m_prevData.clear();
    prepareColumns();
}

// ---------------------------------------------------------------- state

void Dataset::setState(DatasetState s)
{
    if (s == m_state)
        return;
    m_state = s;
    if (!isEditing()) {
        // What was pending belonged to the record just closed.
        m_calcPending = CalcPending::None;
        m_writtenSinceCalc.clear();
    }
    emit stateChanged(s);
}

void Dataset::checkActive() const
{
    if (!active())
        throw DatasetError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
}

void Dataset::checkBrowse() const
{
    checkActive();
    if (isEditing())
        throw DatasetError(QStringLiteral("%1: Dataset is in edit or insert mode").arg(objectName()));
}

void Dataset::clearRows()
{
    // Bookmarks of this open are never taken by rows of a later one.
    m_idBase += m_pool.size() + 1;
    std::vector<Handle>().swap(m_view);
    std::vector<Handle>().swap(m_rows);
    m_rowsAscending = true;
    std::vector<Row>().swap(m_pool);
    std::vector<Handle>().swap(m_touched);
    std::vector<DatasetColumn>().swap(m_columns);
    std::vector<char>().swap(m_calcDone);
    m_lookupCache.clear();
    m_storedRows = 0;
    m_cur = -1;
    m_bof = m_eof = true;
    m_buffer = {};
    m_editRow = kNoRow;
    m_modified = false;
    m_override = kNoRow;
}

namespace {

StoreKind storeKindOf(const Field &f)
{
    if (f.kind() != FieldKind::Data)
        return StoreKind::Variant;
    switch (f.dataType()) {
    case FieldType::Integer: return StoreKind::Integer;
    case FieldType::Decimal: return StoreKind::Decimal;
    case FieldType::Float: return StoreKind::Float;
    case FieldType::Boolean: return StoreKind::Boolean;
    case FieldType::Date: return StoreKind::Date;
    case FieldType::DateTime: return StoreKind::DateTime;
    case FieldType::Time: return StoreKind::Time;
    case FieldType::Blob: return StoreKind::Blob;
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown: break;
    }
    return StoreKind::Text;
}

} // namespace

// One column per field slot, of the field's type; calculated and lookup fields hold any value.
void Dataset::prepareColumns()
{
    std::vector<DatasetColumn> columns(static_cast<size_t>(slotCount()));
    for (const auto &f : m_fields)
        if (f->m_fieldNo >= 0 && f->m_fieldNo < slotCount())
            columns[size_t(f->m_fieldNo)] = DatasetColumn(storeKindOf(*f), std::clamp(f->scale(), 0, Decimal::kMaxScale));
    m_columns = std::move(columns);
    m_storedRows = 0;
}

void Dataset::endFetchedRow()
{
    // Calculated and lookup columns get their values, in row order, when the rows are all read.
    ++m_storedRows;
}

// The rows read by doOpen, each its own handle, made once their number is known.
void Dataset::adoptFetchedRows()
{
    const size_t n = size_t(m_storedRows);
    m_pool.resize(n);
    m_rows.resize(n);
    m_rowsAscending = true;
    for (size_t i = 0; i < n; ++i) {
        m_pool[i].stored = qint32(i);
        m_rows[i] = Handle(i);
    }
    m_view = m_rows;
}

void Dataset::RecordValues::add(Field *f, const QVariant &v)
{
    if (data.empty())
        data.reserve(8); // an edit writes a few fields: room for them at once
    data.push_back({f->m_fieldNo, f, v});
    slotBits |= quint64(1) << (unsigned(f->m_fieldNo) & 63);
}

void Dataset::RecordValues::put(Field *f, const QVariant &v)
{
    if (QVariant *held = find(f->m_fieldNo))
        *held = v;
    else
        add(f, v);
}

Dataset::RecordValues Dataset::emptyValues() const
{
    RecordValues v;
    v.computed.resize(size_t(std::max(slotCount() - m_dataFieldCount, 0)));
    return v;
}

Dataset::Handle Dataset::newRow()
{
    Row r;
    r.values = std::make_unique<RecordValues>(emptyValues());
    m_pool.push_back(std::move(r));
    return Handle(m_pool.size() - 1);
}

void Dataset::storeRow(Handle h)
{
    Row &r = m_pool[h];
    if (!r.values)
        return;
    RecordValues &v = *r.values;
    const size_t dataSlots = size_t(std::max(m_dataFieldCount, 0));
    const auto computed = [&](size_t i) -> const QVariant & {
        static const QVariant none;
        return i - dataSlots < v.computed.size() ? v.computed[i - dataSlots] : none;
    };
    if (r.stored >= 0) {
        // Written again: in its own place, so that repeated edits take no more room. Of
        // the data slots only those written since the row was stored; the calculated and
        // lookup values are all put back.
        for (const RecordValues::Written &w : v.data)
            if (size_t(w.slot) < m_columns.size())
                m_columns[size_t(w.slot)].set(quint32(r.stored), w.value);
        for (size_t i = dataSlots; i < m_columns.size(); ++i)
            m_columns[i].set(quint32(r.stored), computed(i));
    } else {
        // A new row: the slots never written are null.
        std::sort(v.data.begin(), v.data.end(), [](const auto &a, const auto &b) { return a.slot < b.slot; });
        static const QVariant none;
        auto w = v.data.cbegin();
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (i >= dataSlots) {
                m_columns[i].append(computed(i));
                continue;
            }
            while (w != v.data.cend() && size_t(w->slot) < i)
                ++w;
            m_columns[i].append(w != v.data.cend() && size_t(w->slot) == i ? w->value : none);
        }
        r.stored = m_storedRows++;
    }
    // Its room is kept for the next row posted.
    v.data.clear();
    v.computed.clear();
    v.slotBits = 0;
    if (!m_spareValues)
        m_spareValues = std::move(r.values);
    r.values.reset();
}

void Dataset::clearValues(RecordValues &v) const
{
    v.data.clear();
    v.slotBits = 0;
    v.computed.assign(size_t(std::max(slotCount() - m_dataFieldCount, 0)), QVariant());
}

// A row's own copy of the written values `from`, which is left empty with the room of
// the spare copy the last row stored gave back (or none).
std::unique_ptr<Dataset::RecordValues> Dataset::heldValues(RecordValues &from)
{
    std::unique_ptr<RecordValues> held = m_spareValues ? std::move(m_spareValues) : std::make_unique<RecordValues>();
    std::swap(*held, from); // the spare was cleared when given back
    return held;
}

void Dataset::storePosted(Handle h)
{
    const bool values = m_pool[h].values != nullptr;
    storeRow(h);
    const qint32 stored = m_pool[h].stored;
    if (values && stored >= 0 && size_t(stored) < m_calcDone.size())
        m_calcDone[size_t(stored)] = 1;
}

void Dataset::eraseRow(Handle h)
{
    m_rows.erase(std::remove(m_rows.begin(), m_rows.end(), h), m_rows.end());
    m_pool[h].values.reset();
    // Nothing of it is pending any more: a new row deleted before it was applied is
    // written by no apply, though it stays among the touched ones.
    m_pool[h].status = UpdateStatus::Unmodified;
}

int Dataset::viewPos(Handle h) const
{
    const auto it = std::find(m_view.begin(), m_view.end(), h);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

void Dataset::doOpen()
{
    // In-memory: the defined fields, no rows.
    renumber(m_fields, &m_dataFieldCount);
    prepareColumns();
}

void Dataset::open()
{
    if (m_state != DatasetState::Inactive)
        return;
    beforeOpen();
    setState(DatasetState::Opening);
    try {
        clearRows();
        doOpen();
        fieldsChanged();
        adoptFetchedRows();
        prepareCalculation();
    } catch (...) {
        clearRows();
        setState(DatasetState::Inactive);
        emit rowsReset();
        throw;
    }
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    setState(DatasetState::Browse);
    emit rowsReset();
    emitScrolled();
    afterOpen();
    if (!isEmpty())
        afterScroll();
}

void Dataset::close()
{
    if (m_state == DatasetState::Inactive)
        return;
    beforeClose();
    doClose();
    clearRows();
    setState(DatasetState::Inactive);
    emit rowsReset();
    afterClose();
}

void Dataset::refresh()
{
    checkBrowse();
    const Bookmark b = bookmark();
    const int rec = recNo();
    disableControls();
    auto g = finally([this] { enableControls(); });
    close();
    open();
    if (!gotoBookmark(b) && rec > 0 && !isEmpty())
        setRecNo(std::min(rec, recordCount()));
}

// ---------------------------------------------------------------- values

Dataset::Handle Dataset::recordRow() const
{
    if (m_override != kNoRow)
        return m_override;
    if (isEditing())
        return m_editRow;
    if (m_cur >= 0 && m_cur < int(m_view.size()))
        return m_view[size_t(m_cur)];
    return kNoRow;
}

// The open record's copy of a row: the pending values, or of a stored row its
// calculated and lookup values alone (its data is read where it lies until written).
Dataset::RecordValues Dataset::rowValues(Handle h) const
{
    const Row &r = m_pool[h];
    if (r.values)
        return *r.values;
    RecordValues out = emptyValues();
    if (r.stored >= 0 && size_t(r.stored) < m_calcDone.size() && !m_calcDone[size_t(r.stored)])
        calculateStored(h);
    if (r.stored >= 0)
        for (size_t i = 0; i < out.computed.size() && size_t(m_dataFieldCount) + i < m_columns.size(); ++i)
            out.computed[i] = m_columns[size_t(m_dataFieldCount) + i].variant(quint32(r.stored));
    return out;
}

// The value as read from the database (or as last written): what cached updates keep as original.
ValueRef Dataset::storedRef(Handle h, const Field *f) const
{
    const Row &r = m_pool[h];
    if (r.status == UpdateStatus::Inserted || r.stored < 0 || f->m_fieldNo < 0 || f->m_fieldNo >= int(m_columns.size()))
        return {};
    if (f->m_fieldNo >= m_dataFieldCount && size_t(r.stored) < m_calcDone.size() && !m_calcDone[size_t(r.stored)])
        calculateStored(h);
    return ValueRef(&m_columns[size_t(f->m_fieldNo)], quint32(r.stored));
}

QVariant Dataset::storedValue(Handle h, const Field *f) const { return storedRef(h, f).toVariant(); }

ValueRef Dataset::readOldRef(const Field *f) const
{
    const Handle h = recordRow();
    if (h == kNoRow || (m_state == DatasetState::Insert && h == m_editRow && m_override == kNoRow))
        return {};
    return storedRef(h, f);
}

QVariant Dataset::readOldValue(const Field *f) const { return readOldRef(f).toVariant(); }

static bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    if (a.metaType() == QMetaType::fromType<Decimal>() && b.metaType() == QMetaType::fromType<Decimal>())
        return a.value<Decimal>() == b.value<Decimal>();
    return a == b;
}

// Whether `v` is the value a stored cell holds, read where it lies for an amount or a
// text in its column's array (as their variants would compare, of the same type);
// nullopt for any other cell or value.
static std::optional<bool> sameStoredValue(const ValueRef &now, const QVariant &v)
{
    if (!now.isStored() || !v.isValid() || v.isNull())
        return std::nullopt;
    if (now.kind() == StoreKind::Decimal && v.metaType() == QMetaType::fromType<Decimal>())
        return Decimal::raw(now.fixed(), now.scale()) == *static_cast<const Decimal *>(v.constData());
    if (now.kind() == StoreKind::Text && v.typeId() == QMetaType::QString) {
        const QByteArrayView bytes = now.bytes();
        return QtPrivate::compareStrings(QUtf8StringView(bytes.data(), bytes.size()),
                                         QStringView(*static_cast<const QString *>(v.constData())))
               == 0;
    }
    return std::nullopt;
}

void Dataset::writeValue(Field *f, const QVariant &v)
{
    if (m_calcValues) {
        if (f->kind() == FieldKind::Data)
            throw DatasetError(QStringLiteral("Field '%1' cannot be modified while calculating").arg(f->fieldName()));
        m_calcValues->computed[size_t(f->m_fieldNo - m_dataFieldCount)] = v;
        return;
    }
    if (!isEditing())
        throw DatasetError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    if (f->kind() != FieldKind::Data)
        throw DatasetError(QStringLiteral("Field '%1' cannot be modified").arg(f->fieldName()));
    if (f->readOnly())
        throw DatasetError(QStringLiteral("Field '%1' cannot be modified").arg(f->fieldName()));
    // The value it holds already leaves the slot as it is (a slot not written stays so).
    if (QVariant *held = m_buffer.find(f->m_fieldNo)) {
        const bool same = sameValue(*held, v) && held->typeId() == v.typeId();
        m_modified = true;
        if (same)
            return;
        *held = v;
    } else {
        const std::optional<bool> sameAsStored = sameStoredValue(bufferRef(f->m_fieldNo), v);
        m_modified = true;
        if (sameAsStored) {
            if (*sameAsStored)
                return;
        } else {
            const QVariant now = bufferRef(f->m_fieldNo).toVariant();
            if (sameValue(now, v) && now.typeId() == v.typeId())
                return;
        }
        m_buffer.add(f, v);
    }
    if (m_deferCalc > 0 && hasComputedFields()) {
        if (m_calcPending != CalcPending::All
            && std::find(m_writtenSinceCalc.begin(), m_writtenSinceCalc.end(), f) == m_writtenSinceCalc.end())
            m_writtenSinceCalc.push_back(f);
        if (m_calcPending == CalcPending::None)
            m_calcPending = CalcPending::Written;
        emit fieldChanged(f);
    } else {
        const Field *const written[] = {f};
        recalculate(written, 1, f);
    }
    // While controls are disabled the write is told as a field's change only: the row's
    // views take it from the post, or when the controls are enabled again.
    if (m_cur >= 0 && !controlsDisabled())
        emit recordChanged(m_cur);
    if (f->onChange)
        f->onChange(f);
}

// The open record's calculated and lookup values made again after writes of `written`
// (all of them when null), with the signals of the written field (when given) and of
// every value that followed it.
void Dataset::recalculate(const Field *const *written, size_t count, Field *signalled)
{
    // Looked-up and calculated values that follow the written ones are told to their controls too.
    const std::vector<QVariant> before = m_buffer.computed;
    calculateValues(m_buffer, false, written, count);
    if (signalled)
        emit fieldChanged(signalled);
    for (Field *cf : computedFields()) {
        const size_t i = size_t(cf->m_fieldNo - m_dataFieldCount);
        if (cf->m_fieldNo < m_dataFieldCount || i >= before.size() || i >= m_buffer.computed.size())
            continue;
        const QVariant &was = before[i], &now = m_buffer.computed[i];
        if (!(sameValue(was, now) && was.typeId() == now.typeId()))
            emit fieldChanged(cf);
    }
}

void Dataset::calculatePending()
{
    if (m_calcPending == CalcPending::None || !isEditing() || m_calcValues)
        return;
    const CalcPending pending = m_calcPending;
    // The fields written so far, taken out; the list goes on with the spare's room, and
    // the taken one becomes the spare: a run of edits allocates neither again.
    std::vector<const Field *> written;
    written.swap(m_writtenSpare);
    written.swap(m_writtenSinceCalc);
    const auto spare = finally([&] {
        written.clear();
        m_writtenSpare.swap(written);
    });
    m_calcPending = CalcPending::None;
    if (pending == CalcPending::All) {
        calculateValues(m_buffer);
    } else if (pending == CalcPending::Stored) {
        // As the stored row's values would have been made, and the lookups keyed by a
        // written field found again.
        if (!hasComputedFields())
            return;
        m_calcValues = &m_buffer;
        auto g = finally([this] { m_calcValues = nullptr; });
        for (Field *f : computedFields()) {
            bool keyWritten = false;
            if (f->kind() == FieldKind::Lookup && !written.empty()) {
                const auto &keys = lookupFieldsOf(f, f->lookupDataset()).keys;
                keyWritten = std::any_of(written.begin(), written.end(), [&](const Field *w) {
                    return std::find(keys.begin(), keys.end(), w) != keys.end();
                });
            }
            calculateField(f, m_buffer, !keyWritten, nullptr, 0);
        }
        calcFields();
    } else {
        recalculate(written.data(), written.size(), nullptr);
    }
}

Dataset::DeferredCalculation::~DeferredCalculation()
{
    if (--m_ds->m_deferCalc == 0) {
        try {
            m_ds->calculatePending();
        } catch (...) {
            // A handler's error at the end of the scope: the values are made again at the next write or post.
        }
    }
}

ValueRef Dataset::refAt(int row, const Field *f) const
{
    if (row < 0 || row >= int(m_view.size()) || f->m_fieldNo < 0)
        return {};
    const Handle h = m_view[size_t(row)];
    if (isEditing() && h == m_editRow) {
        if (m_calcPending != CalcPending::None && f->m_fieldNo >= m_dataFieldCount)
            const_cast<Dataset *>(this)->calculatePending();
        return bufferRef(f->m_fieldNo);
    }
    return cellOf(h, f->m_fieldNo);
}

QVariant Dataset::valueAt(int row, const Field *f) const { return refAt(row, f).toVariant(); }

QVariant Dataset::oldValueAt(int row, const Field *f) const
{
    if (row < 0 || row >= int(m_view.size()))
        return {};
    return storedValue(m_view[size_t(row)], f);
}

void Dataset::keepReadValuesBut(const QList<Field *> &written)
{
    const Handle h = recordRow();
    if (h == kNoRow)
        return;
    Row &r = m_pool[h];
    if (!r.values || r.status == UpdateStatus::Inserted || r.stored < 0)
        return;
    // A slot not written since the row was stored holds its stored value already.
    std::vector<RecordValues::Written> &data = r.values->data;
    data.erase(std::remove_if(data.begin(), data.end(),
                              [&](const RecordValues::Written &w) { return !written.contains(w.field); }),
               data.end());
}

const Dataset::RecordValues *Dataset::recordValues() const
{
    const Handle h = recordRow();
    if (h == kNoRow)
        return nullptr;
    if (isEditing() && h == m_editRow && m_override == kNoRow)
        return &m_buffer;
    return m_pool[h].values.get();
}

bool Dataset::differsFromRead(const Field *f, const RecordValues *values) const
{
    // A data slot not written since the row was stored holds the stored value (of a
    // new row: null, as its value as read); a written one is compared where it lies.
    if (f->kind() == FieldKind::Data && f->m_fieldNo >= 0 && f->m_fieldNo < m_dataFieldCount) {
        const QVariant *now = values ? values->find(f->m_fieldNo) : nullptr;
        if (!now)
            return false;
        const ValueRef old = readOldRef(f);
        if (old.isNull())
            return now->isValid() && !now->isNull();
        if (const std::optional<bool> same = sameStoredValue(old, *now))
            return !*same;
        return !sameValue(*now, old.toVariant());
    }
    return !sameValue(f->value(), f->oldValue());
}

bool Dataset::changedSinceRead(const Field *f) const { return differsFromRead(f, recordValues()); }

QList<Field *> Dataset::changedSinceRead(const QList<Field *> &fields) const
{
    const RecordValues *values = recordValues();
    const quint64 bits = values ? values->slotBits : 0;
    QList<Field *> out;
    out.reserve(fields.size());
    for (Field *f : fields) {
        // Most of a saved row's data fields are not written: those are passed over here.
        const int slot = f->m_fieldNo;
        if (f->kind() == FieldKind::Data && slot >= 0 && slot < m_dataFieldCount
            && !(bits & (quint64(1) << (unsigned(slot) & 63))))
            continue;
        if (differsFromRead(f, values))
            out << f;
    }
    return out;
}

QVariant Dataset::valueAsEditBegan(const Field *f) const
{
    if (m_state != DatasetState::Edit || m_editRow == kNoRow || f->m_fieldNo < 0)
        return {};
    // The edit works on a copy: the row's own values are still those it began with.
    return cellOf(m_editRow, f->m_fieldNo).toVariant();
}

void Dataset::setStoredValues(int row, const QHash<QString, QVariant> &values)
{
    if (row < 0 || row >= int(m_view.size()))
        return;
    const Handle h = m_view[size_t(row)];
    Row &r = m_pool[h];
    const bool open = isEditing() && m_editRow == h;
    bool changed = false;
    for (auto it = values.begin(); it != values.end(); ++it) {
        Field *f = fieldByName(it.key());
        if (f->kind() != FieldKind::Data || f->m_fieldNo < 0)
            continue;
        const size_t slot = size_t(f->m_fieldNo);
        const QVariant v = f->convert(it.value());
        // The read value, in its place; a value written since takes it too (a row not
        // yet stored holds it as written).
        if (r.stored >= 0 && slot < m_columns.size())
            m_columns[slot].set(quint32(r.stored), v);
        const auto take = [&](RecordValues &values) {
            if (QVariant *held = values.find(int(slot)))
                *held = v;
            else if (r.stored < 0)
                values.put(f, v);
        };
        if (r.values)
            take(*r.values);
        if (open)
            take(m_buffer);
        changed = true;
        if (row == m_cur)
            emit fieldChanged(f);
    }
    if (!changed)
        return;
    if (open)
        calculateValues(m_buffer);
    else
        recalculateRow(h);
    emit recordChanged(row);
}

// ---------------------------------------------------------------- calculated and lookup fields

const std::vector<Field *> &Dataset::computedFields() const
{
    // A field keeps its kind: the list changes only when fields come or go.
    if (m_computedFor != std::pair(m_fieldsSerial, m_fields.size())) {
        m_computed.clear();
        for (auto &fp : m_fields)
            if (fp->kind() != FieldKind::Data)
                m_computed.push_back(fp.get());
        m_computedFor = {m_fieldsSerial, m_fields.size()};
    }
    return m_computed;
}

// The source's rows read once into a map by the text of their keys.
void Dataset::buildLookupCache(Field *f, Dataset *src)
{
    LookupCache c;
    for (const QString &k : splitNames(f->keyFields()))
        c.keys.push_back(findField(k));
    std::vector<Field *> lkf;
    for (const QString &n : splitNames(f->lookupKeyFields()))
        lkf.push_back(src->findField(n));
    Field *res = src->findField(f->lookupResultField());
    for (int r = 0; r < src->recordCount(); ++r) {
        std::string key;
        for (size_t k = 0; k < lkf.size(); ++k) {
            if (k > 0)
                key += '\x1f';
            if (lkf[k])
                appendKeyText(key, lkf[k]->refAt(r));
        }
        c.map.try_emplace(std::move(key), res ? src->valueAt(r, res) : QVariant());
    }
    m_lookupCache.insert(f, std::move(c));
}

void Dataset::calculateValues(RecordValues &values, bool useCache, const Field *const *changed,
                              size_t changedCount)
{
    if (m_calcValues || !hasComputedFields())
        return;
    m_calcValues = &values;
    auto g = finally([this] { m_calcValues = nullptr; });
    for (Field *f : computedFields())
        calculateField(f, values, useCache, changed, changedCount);
    calcFields();
}

// One calculated or lookup value of a record: a calculated one emptied for the handler to fill.
void Dataset::calculateField(Field *f, RecordValues &values, bool useCache, const Field *const *changed,
                             size_t changedCount)
{
    const size_t slot = size_t(f->m_fieldNo - m_dataFieldCount);
    if (f->m_fieldNo < m_dataFieldCount || slot >= values.computed.size())
        return;
    if (f->kind() == FieldKind::Calculated) {
        values.computed[slot] = QVariant();
        return;
    }
    if (f->kind() != FieldKind::Lookup)
        return;
    Dataset *src = f->lookupDataset();
    const LookupFields &lf = lookupFieldsOf(f, src);
    // After writes of some fields only the lookups keyed by one of them can have another value.
    if (changed && std::none_of(changed, changed + changedCount, [&](const Field *c) {
            return std::find(lf.keys.begin(), lf.keys.end(), c) != lf.keys.end();
        }))
        return;
    QVariant result;
    if (useCache) {
        // A row read at the open: its keys read where they lie, found in the source's
        // rows as they were then; none kept: the source was not open.
        const auto it = m_lookupCache.constFind(f);
        if (it == m_lookupCache.constEnd()) {
            values.computed[slot] = QVariant();
            return;
        }
        bool anyNull = false;
        m_lookupKey.clear();
        for (size_t k = 0; k < it->keys.size() && !anyNull; ++k) {
            const ValueRef kv = it->keys[k] ? refOf(it->keys[k]) : ValueRef();
            anyNull = kv.isNull();
            if (k > 0)
                m_lookupKey += '\x1f';
            if (!anyNull)
                appendKeyText(m_lookupKey, kv);
        }
        if (!anyNull)
            if (const auto hit = it->map.find(std::string_view(m_lookupKey)); hit != it->map.end())
                result = hit->second;
    } else if (src && src->active()) {
        // The open record: its keys read where they lie; an empty key looks nothing up.
        // The list is a member, taken out while in use: a lookup's source may look up again.
        QVariantList keys;
        keys.swap(m_lookupValues);
        const auto keep = finally([&] {
            keys.clear();
            m_lookupValues.swap(keys);
        });
        keys.reserve(qsizetype(lf.keys.size()));
        bool anyNull = false;
        for (const Field *kf : lf.keys) {
            const ValueRef kv = kf ? refOf(kf) : ValueRef();
            if ((anyNull = kv.isNull()))
                break;
            keys << kv.toVariant();
        }
        const auto allFound = [](const std::vector<const Field *> &fs) {
            return !fs.empty() && std::find(fs.begin(), fs.end(), nullptr) == fs.end();
        };
        if (!anyNull && allFound(lf.sourceKeys) && allFound(lf.results)) {
            const int r = src->findRowOf(lf.sourceKeys, keys, NoOptions);
            if (r >= 0 && lf.results.size() == 1) {
                result = src->valueAt(r, lf.results.front());
            } else if (r >= 0) {
                QVariantList out;
                for (const Field *rf : lf.results)
                    out << src->valueAt(r, rf);
                result = out;
            }
        } else if (!anyNull) {
            // A name the source lacks is reported as a lookup by names reports it.
            result = src->lookup(f->lookupKeyFields(), keys, f->lookupResultField());
        }
    }
    values.computed[slot] = result;
}

const Dataset::LookupFields &Dataset::lookupFieldsOf(const Field *f, const Dataset *src)
{
    LookupFields &lf = m_lookupFields[f];
    const quint64 sourceSerial = src ? src->fieldsSerial() : 0;
    if (lf.serial == m_fieldsSerial && lf.source == src && lf.sourceSerial == sourceSerial && lf.serial != 0)
        return lf;
    lf = LookupFields{m_fieldsSerial, sourceSerial, src, {}, {}, {}};
    for (const QString &k : splitNames(f->keyFields()))
        lf.keys.push_back(findField(k));
    if (!src)
        return lf;
    for (const QString &k : splitNames(f->lookupKeyFields()))
        lf.sourceKeys.push_back(src->findField(k));
    for (const QString &k : splitNames(f->lookupResultField()))
        lf.results.push_back(src->findField(k));
    return lf;
}

void Dataset::prepareCalculation()
{
    m_lookupCache.clear();
    fillComputedColumns();
    if (!hasComputedFields())
        return;
    // Whenever a row's values are made, its lookups find what their sources held at the open.
    for (Field *f : computedFields())
        if (f->kind() == FieldKind::Lookup && f->lookupDataset() && f->lookupDataset()->active())
            buildLookupCache(f, f->lookupDataset());
    m_calcDone.assign(size_t(m_storedRows), 0);
}

// A stored row's calculated and lookup values made where its data lies (also while
// another row is being calculated: its handler may read other rows). At the first
// reading of a row read at the open only what was made is written, its columns being
// null; made again (`nullsToo`), a value now null replaces the one before.
void Dataset::calculateStored(Handle h, bool nullsToo) const
{
    auto *self = const_cast<Dataset *>(this);
    const quint32 stored = quint32(m_pool[h].stored);
    if (stored < m_calcDone.size())
        m_calcDone[stored] = 1;
    RecordValues *const outerValues = m_calcValues;
    const Handle outerRow = m_calcRow;
    const auto restore = finally([=] {
        self->m_calcValues = outerValues;
        self->m_calcRow = outerRow;
    });
    self->m_calcValues = nullptr;
    self->m_calcRow = h;
    RecordValues values = emptyValues();
    self->calculateValues(values, true);
    for (size_t i = 0; i < values.computed.size() && size_t(m_dataFieldCount) + i < m_columns.size(); ++i)
        if (nullsToo || values.computed[i].isValid())
            self->m_columns[size_t(m_dataFieldCount) + i].setVariant(stored, values.computed[i]);
}

void Dataset::recalculateRow(Handle h)
{
    if (!hasComputedFields() || m_calcValues)
        return;
    Row &r = m_pool[h];
    if (r.values) {
        // A pending edit's values, made as its edit made them: from the sources as they are.
        const Handle outerRow = m_calcRow;
        const auto restore = finally([=] { m_calcRow = outerRow; });
        m_calcRow = h; // its data fields read where they lie now
        calculateValues(*r.values);
    } else if (r.stored >= 0) {
        calculateStored(h, true);
    }
}

// Computed columns as long as the data columns, the rows no calculation reached null.
void Dataset::fillComputedColumns()
{
    for (size_t i = size_t(m_dataFieldCount); i < m_columns.size(); ++i)
        while (m_columns[i].size() < quint32(m_storedRows))
            m_columns[i].appendNull();
}

// ---------------------------------------------------------------- cursor

void Dataset::first()
{
    checkActive();
    checkBrowseMode();
    beforeScroll();
    const int old = m_cur;
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    if (old != m_cur)
        emitScrolled();
    afterScroll();
}

void Dataset::last()
{
    checkActive();
    checkBrowseMode();
    beforeScroll();
    const int old = m_cur;
    m_cur = int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.empty();
    if (old != m_cur)
        emitScrolled();
    afterScroll();
}

void Dataset::next() { moveBy(1); }
void Dataset::prior() { moveBy(-1); }

int Dataset::moveBy(int distance)
{
    checkActive();
    if (distance == 0)
        return 0;
    checkBrowseMode();
    if ((distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    beforeScroll();
    const int old = m_cur;
    m_bof = m_eof = false;
    const int n = int(m_view.size());
    long long target = (long long)m_cur + distance;
    if (n == 0) {
        m_bof = m_eof = true;
        target = -1;
    } else if (target >= n) {
        target = n - 1;
        m_eof = true;
    } else if (target < 0) {
        target = 0;
        m_bof = true;
    }
    m_cur = int(target);
    if (old != m_cur)
        emitScrolled();
    afterScroll();
    return m_cur - old;
}

void Dataset::moveTo(int row, bool events)
{
    checkActive();
    checkBrowseMode();
    if (row < 0 || row >= int(m_view.size()))
        return;
    if (row == m_cur) {
        m_bof = m_eof = false;
        return;
    }
    if (events)
        beforeScroll();
    m_cur = row;
    m_bof = m_eof = false;
    emitScrolled();
    if (events)
        afterScroll();
}

void Dataset::setRecNo(int recNo) { moveTo(recNo - 1); }

Bookmark Dataset::bookmark() const
{
    if (isEditing() && m_state == DatasetState::Insert)
        return 0;
    return (m_cur >= 0 && m_cur < int(m_view.size())) ? bookmarkOf(m_view[size_t(m_cur)]) : 0;
}

Bookmark Dataset::bookmarkAt(int row) const
{
    return (row >= 0 && row < int(m_view.size())) ? bookmarkOf(m_view[size_t(row)]) : 0;
}

int Dataset::rowOfBookmark(Bookmark b) const
{
    if (b <= m_idBase || b - m_idBase - 1 >= m_pool.size())
        return -1;
    const Handle h = Handle(b - m_idBase - 1);
    if (m_cur >= 0 && m_cur < int(m_view.size()) && m_view[size_t(m_cur)] == h)
        return m_cur;
    return viewPos(h);
}

bool Dataset::bookmarkValid(Bookmark b) const { return rowOfBookmark(b) >= 0; }

bool Dataset::gotoBookmark(Bookmark b)
{
    const int r = rowOfBookmark(b);
    if (r < 0)
        return false;
    moveTo(r);
    return true;
}

static bool matches(const Field *f, const QVariant &stored, const QVariant &wanted, int options)
{
    const bool sn = !stored.isValid() || stored.isNull();
    const bool wn = !wanted.isValid() || wanted.isNull();
    if (sn || wn) {
        if (wn && sn)
            return true;
        // An empty text finds an empty text.
        return wn ? false : (f->dataType() == FieldType::String && wanted.toString().isEmpty());
    }
    if (f->dataType() == FieldType::String || f->dataType() == FieldType::Memo || (options & Dataset::PartialKey)) {
        const QString s = f->plainText(stored);
        const QString w = wanted.metaType() == QMetaType::fromType<Decimal>() ? wanted.value<Decimal>().toString()
                                                                              : Field::plainTextOfAny(wanted);
        const Qt::CaseSensitivity cs = (options & Dataset::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return (options & Dataset::PartialKey) ? s.startsWith(w, cs) : s.compare(w, cs) == 0;
    }
    QVariant w;
    try {
        w = f->convert(wanted);
    } catch (const ConvertError &) {
        return false;
    }
    return sameValue(stored, w);
}

int Dataset::findRow(const QString &keyFields, const QVariantList &values, int options) const
{
    std::vector<const Field *> fs;
    forEachName(keyFields, [&](const QString &n) { fs.push_back(fieldByName(n)); });
    return findRowOf(fs, values, options);
}

int Dataset::findRowOf(const std::vector<const Field *> &fs, const QVariantList &values, int options) const
{
    if (fs.empty() || int(fs.size()) != values.size())
        return -1;
    for (int r = 0; r < int(m_view.size()); ++r) {
        bool ok = true;
        for (size_t i = 0; i < fs.size() && ok; ++i)
            ok = matches(fs[i], valueAt(r, fs[i]), values[int(i)], options);
        if (ok)
            return r;
    }
    return -1;
}

bool Dataset::locate(const QString &keyFields, const QVariantList &values, int options)
{
    checkActive();
    checkBrowseMode();
    const int r = findRow(keyFields, values, options);
    if (r < 0)
        return false;
    moveTo(r);
    return true;
}

QVariant Dataset::lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields) const
{
    if (!active())
        return {};
    const int r = findRow(keyFields, values);
    if (r < 0)
        return {};
    // One result field gives its value; several give the list of them.
    int n = 0;
    QVariant first;
    QVariantList out;
    forEachName(resultFields, [&](const QString &name) {
        QVariant v = valueAt(r, fieldByName(name));
        if (n++ == 0) {
            first = std::move(v);
            return;
        }
        if (n == 2)
            out << first;
        out << std::move(v);
    });
    if (n == 1)
        return first;
    return out;
}

// ---------------------------------------------------------------- editing

void Dataset::checkBrowseMode()
{
    if (!isEditing())
        return;
    updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::updateRecord()
{
    if (isEditing())
        emit updateRecordRequested();
}

void Dataset::append() { insertAt(-1); }
void Dataset::insert() { insertAt(m_cur < 0 ? 0 : m_cur); }

void Dataset::insertAt(int viewPos)
{
    checkActive();
    checkBrowseMode();
    beforeInsert();
    beforeScroll();
    if (viewPos < 0 || viewPos > int(m_view.size()))
        viewPos = int(m_view.size());
    // The new row sits in the row order before the row it is inserted in front of.
    const Handle p = newRow();
    if (viewPos < int(m_view.size())) {
        m_rows.insert(std::find(m_rows.begin(), m_rows.end(), m_view[size_t(viewPos)]), p);
        m_rowsAscending = false;
    } else {
        m_rows.push_back(p); // the newest handle: the order of handles holds
    }
    m_returnRow = m_cur;
    emit aboutToInsertRow(viewPos);
    m_view.insert(m_view.begin() + viewPos, p);
    m_editRow = p;
    clearValues(m_buffer);
    m_cur = viewPos;
    m_bof = m_eof = false;
    emit rowInserted(viewPos);
    setState(DatasetState::Insert);
    try {
        newRecord();
        if (m_deferCalc > 0 && hasComputedFields()) {
            m_calcPending = CalcPending::All;
            m_writtenSinceCalc.clear();
        } else {
            calculateValues(m_buffer);
        }
    } catch (...) {
        discardNewRow();
        setState(DatasetState::Browse);
        emitScrolled();
        throw;
    }
    m_modified = false;
    emitScrolled();
    afterInsert();
    afterScroll();
}

void Dataset::discardNewRow()
{
    const Handle p = m_editRow;
    const int pos = viewPos(p);
    if (pos >= 0) {
        emit aboutToRemoveRow(pos);
        m_view.erase(m_view.begin() + pos);
        emit rowRemoved(pos);
    }
    eraseRow(p);
    m_editRow = kNoRow;
    m_buffer = {};
    m_modified = false;
    m_cur = std::min(m_returnRow, int(m_view.size()) - 1);
    if (m_cur < 0 && !m_view.empty())
        m_cur = 0;
    m_bof = m_eof = m_view.empty();
}

void Dataset::edit()
{
    checkActive();
    if (isEditing())
        return;
    if (isEmpty()) {
        append();
        return;
    }
    beforeEdit();
    m_editRow = m_view[size_t(m_cur)];
    // While calculation is deferred, a stored row whose calculated values were never made
    // gets them once, when they are first read or at the post, not also for the copy.
    const Row &row = m_pool[m_editRow];
    const bool calcLater = m_deferCalc > 0 && hasComputedFields() && !row.values && row.stored >= 0
                           && size_t(row.stored) < m_calcDone.size() && !m_calcDone[size_t(row.stored)];
    // The slots written before (a pending edit) stay written.
    if (calcLater)
        clearValues(m_buffer); // in place: its room is kept for the next row
    else
        m_buffer = rowValues(m_editRow);
    m_modified = false;
    if (calcLater) {
        m_calcPending = CalcPending::Stored;
        m_writtenSinceCalc.clear();
    }
    setState(DatasetState::Edit);
    afterEdit();
}

void Dataset::checkTextWidths() const
{
    // Only the texts written are new; the others are as read (of a new row: null).
    for (const RecordValues::Written &w : m_buffer.data) {
        const Field *f = w.field;
        if (f->kind() != FieldKind::Data || f->dataType() != FieldType::String || f->size() <= 0)
            continue;
        const QVariant &v = w.value;
        if (v.isValid() && !v.isNull() && byteWidth(v.toString()) > f->size())
            throw DbError(QStringLiteral("数据太大,不能保存数据"), {}, f->fieldName(), DbError::Kind::DataTooLong);
    }
}

void Dataset::post()
{
    checkActive();
    if (!isEditing())
        return;
    updateRecord();
    beforePost();
    checkTextWidths();
    if (m_deferCalc > 0)
        calculatePending();
    else
        calculateValues(m_buffer);
    const Handle h = m_editRow;
    const bool inserting = m_state == DatasetState::Insert;
    if (m_cached) {
        // The stored values stay as the original ones until the update is applied.
        Row &r = m_pool[h];
        if (inserting)
            r.status = UpdateStatus::Inserted;
        else if (r.status == UpdateStatus::Unmodified)
            r.status = UpdateStatus::Modified;
        r.values = heldValues(m_buffer);
        m_touched.push_back(h);
    } else if (canWrite()) {
        // Written at once: the fields read the new values and the old ones as read.
        auto saved = std::move(m_pool[h].values);
        m_pool[h].values = std::make_unique<RecordValues>(m_buffer);
        if (inserting)
            m_pool[h].status = UpdateStatus::Inserted;
        m_override = h;
        try {
            startApply();
            applyRow(inserting ? UpdateKind::Insert : UpdateKind::Modify);
            finishApply(true);
        } catch (...) {
            m_override = kNoRow;
            finishApply(false);
            m_pool[h].values = std::move(saved);
            m_pool[h].status = UpdateStatus::Unmodified;
            throw;
        }
        m_override = kNoRow;
        m_pool[h].status = UpdateStatus::Unmodified;
        storePosted(h);
    } else {
        m_pool[h].values = heldValues(m_buffer);
        storePosted(h);
    }
    m_editRow = kNoRow;
    clearValues(m_buffer);
    m_modified = false;
    setState(DatasetState::Browse);
    emit recordChanged(m_cur);
    afterPost();
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    beforeCancel();
    if (m_state == DatasetState::Insert) {
        discardNewRow();
    } else {
        m_editRow = kNoRow;
        m_buffer = {};
        m_modified = false;
    }
    setState(DatasetState::Browse);
    if (m_cur >= 0)
        emit recordChanged(m_cur);
    emitScrolled();
    afterCancel();
}

void Dataset::deleteRecord()
{
    checkActive();
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw DatasetError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
    beforeDelete();
    beforeScroll();
    if (m_state == DatasetState::Edit) {
        m_editRow = kNoRow;
        m_buffer = {};
        m_modified = false;
    }
    const int pos = m_cur;
    const Handle h = m_view[size_t(pos)];
    if (!m_cached && canWrite()) {
        m_override = h;
        try {
            startApply();
            applyRow(UpdateKind::Delete);
            finishApply(true);
        } catch (...) {
            m_override = kNoRow;
            finishApply(false);
            setState(DatasetState::Browse);
            throw;
        }
        m_override = kNoRow;
    }
    emit aboutToRemoveRow(pos);
    m_view.erase(m_view.begin() + pos);
    if (m_cached && m_pool[h].status != UpdateStatus::Inserted) {
        m_pool[h].status = UpdateStatus::Deleted; // its stored values are the original ones
        m_touched.push_back(h);
    } else {
        eraseRow(h);
    }
    emit rowRemoved(pos);
    m_cur = std::min(pos, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
    setState(DatasetState::Browse);
    emitScrolled();
    afterDelete();
    afterScroll();
}

// ---------------------------------------------------------------- controls

void Dataset::disableControls() { ++m_disableCount; }

void Dataset::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        if (m_layoutPending) {
            m_layoutPending = false;
            emit fieldsLayoutChanged();
        }
        emit controlsEnabled();
    }
}

// ---------------------------------------------------------------- cached updates

void Dataset::setCachedUpdates(bool on)
{
    if (on == m_cached)
        return;
    if (active() && !on && updatesPending())
        throw DatasetError(QStringLiteral("%1: Pending updates must be applied or cancelled first").arg(objectName()));
    m_cached = on;
}

// Only rows posted or deleted with cached updates since the last commit can hold
// pending changes: those are looked at, not every row.
bool Dataset::updatesPending() const
{
    for (const Handle h : m_touched)
        if (m_pool[h].status != UpdateStatus::Unmodified)
            return true;
    return false;
}

UpdateStatus Dataset::updateStatus() const { return updateStatusAt(m_cur); }

UpdateStatus Dataset::updateStatusAt(int row) const
{
    if (row < 0 || row >= int(m_view.size()))
        return UpdateStatus::Unmodified;
    return m_pool[m_view[size_t(row)]].status;
}

void Dataset::updateError(const DbError &e, UpdateKind kind, UpdateAction &action)
{
    if (m_onUpdateError)
        m_onUpdateError(this, e, kind, action);
}

void Dataset::applyRow(UpdateKind) {}

void Dataset::applyUpdates()
{
    checkActive();
    checkBrowseMode();
    if (!m_cached)
        return;
    // The pending rows in row order; a save of one row finds it without a walk of all.
    std::vector<Handle> pending;
    for (const Handle h : m_touched)
        if (m_pool[h].status != UpdateStatus::Unmodified && std::find(pending.begin(), pending.end(), h) == pending.end()) {
            pending.push_back(h);
            if (pending.size() > 1)
                break;
        }
    if (pending.empty())
        return;
    if (pending.size() > 1) {
        pending.clear();
        if (m_rowsAscending) {
            // The rows are in the order of their handles: the touched ones among them,
            // sorted, are the pending rows in row order, without a walk of all rows.
            for (const Handle h : m_touched)
                if (m_pool[h].status != UpdateStatus::Unmodified && std::binary_search(m_rows.begin(), m_rows.end(), h))
                    pending.push_back(h);
            std::sort(pending.begin(), pending.end());
            pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
        } else {
            for (const Handle h : m_rows)
                if (m_pool[h].status != UpdateStatus::Unmodified)
                    pending.push_back(h);
        }
    }
    std::vector<Handle> applied;
    startApply();
    try {
        for (const Handle r : pending) {
            const UpdateStatus status = m_pool[r].status;
            const UpdateKind kind = status == UpdateStatus::Inserted ? UpdateKind::Insert
                                    : status == UpdateStatus::Deleted ? UpdateKind::Delete
                                                                      : UpdateKind::Modify;
            for (;;) {
                m_override = r;
                try {
                    applyRow(kind);
                    m_override = kNoRow;
                    applied.push_back(r);
                    break;
                } catch (const DbError &e) {
                    m_override = kNoRow;
                    // The failed row becomes the current one, so a handler can put it back into edit.
                    const int vr = viewPos(r);
                    if (vr >= 0 && vr != m_cur) {
                        m_cur = vr;
                        m_bof = m_eof = false;
                        emitScrolled();
                    }
                    UpdateAction action = UpdateAction::Fail;
                    updateError(e, kind, action);
                    if (action == UpdateAction::Retry)
                        continue;
                    if (action == UpdateAction::Skip)
                        break;
                    if (action == UpdateAction::Applied) {
                        applied.push_back(r);
                        break;
                    }
                    if (action == UpdateAction::Abort)
                        throw AbortError();
                    throw;
                }
            }
        }
    } catch (...) {
        m_override = kNoRow;
        finishApply(false);
        throw;
    }
    finishApply(true);
    // What went through is now what the database holds.
    for (const Handle h : applied) {
        if (m_pool[h].status == UpdateStatus::Deleted)
            eraseRow(h);
        else
            storePosted(h);
        m_pool[h].status = UpdateStatus::Unmodified;
    }
    // The rows still pending stay among the touched ones.
    m_touched.erase(std::remove_if(m_touched.begin(), m_touched.end(),
                                   [this](Handle h) { return m_pool[h].status == UpdateStatus::Unmodified; }),
                    m_touched.end());
}

void Dataset::commitUpdates()
{
    checkBrowseMode();
    // Only rows posted or deleted with cached updates since the last commit can hold pending changes.
    std::vector<Handle> touched;
    touched.swap(m_touched);
    const auto deleted = [this](Handle h) { return m_pool[h].status == UpdateStatus::Deleted; };
    if (std::any_of(touched.begin(), touched.end(), deleted))
        m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), deleted), m_rows.end());
    for (const Handle h : touched) {
        Row &r = m_pool[h];
        if (r.status == UpdateStatus::Deleted)
            continue; // gone from the rows
        r.status = UpdateStatus::Unmodified;
        storePosted(h);
    }
}

void Dataset::rebuildView()
{
    m_view.clear();
    for (const Handle h : m_rows)
        if (m_pool[h].status != UpdateStatus::Deleted)
            m_view.push_back(h);
}

void Dataset::cancelUpdates()
{
    if (!active())
        return;
    if (isEditing())
        cancel();
    const Bookmark b = bookmark();
    const int oldCur = m_cur;
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [this](Handle h) { return m_pool[h].status == UpdateStatus::Inserted; }),
                 m_rows.end());
    // Back to the stored values, which are the ones read.
    for (const Handle h : m_rows) {
        m_pool[h].values.reset();
        m_pool[h].status = UpdateStatus::Unmodified;
    }
    m_touched.clear();
    rebuildView();
    int cur = rowOfBookmark(b);
    if (cur < 0)
        cur = std::min(oldCur, int(m_view.size()) - 1);
    m_cur = m_view.empty() ? -1 : std::max(cur, 0);
    m_bof = m_eof = m_view.empty();
    emit rowsReset();
    emitScrolled();
}

void Dataset::revertRecord()
{
    checkActive();
    if (isEditing())
        cancel();
    if (m_cur < 0)
        return;
    const Handle h = m_view[size_t(m_cur)];
    Row &r = m_pool[h];
    if (r.status == UpdateStatus::Inserted) {
        const int pos = m_cur;
        emit aboutToRemoveRow(pos);
        m_view.erase(m_view.begin() + pos);
        eraseRow(h);
        emit rowRemoved(pos);
        m_cur = std::min(pos, int(m_view.size()) - 1);
        m_bof = m_eof = m_view.empty();
        emitScrolled();
        return;
    }
    if (r.status == UpdateStatus::Modified) {
        r.values.reset();
        r.status = UpdateStatus::Unmodified;
        emit recordChanged(m_cur);
        emitScrolled();
    }
}

// ---------------------------------------------------------------- events

void Dataset::setHandler(DatasetEvent e, Handler h)
{
    const quint32 bit = 1u << int(e);
    m_handled = h ? m_handled | bit : m_handled & ~bit;
    m_handlers.insert(int(e), std::move(h));
}

Dataset::Handler Dataset::handler(DatasetEvent e) const { return m_handlers.value(int(e)); }

void Dataset::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&Dataset::scrolled))
        m_scrollWatched = true;
    QObject::connectNotify(signal);
}

void Dataset::fireHandler(DatasetEvent e)
{
    auto it = m_handlers.constFind(int(e));
    if (it != m_handlers.constEnd() && *it)
        (*it)(this);
}

// ---------------------------------------------------------------- totals

std::vector<Decimal> Dataset::sumsOf(const std::vector<const Field *> &fields) const
{
    std::vector<Decimal> totals(fields.size());
    const Handle editRow = isEditing() ? m_editRow : kNoRow;
    // Every stored row in view and none changed since it was read (the common case):
    // a data field's decimals are summed in its column as they lie.
    const bool asRead = editRow == kNoRow && m_view.size() == size_t(m_storedRows) &&
                        std::all_of(m_view.begin(), m_view.end(),
                                    [this](Handle h) { return !m_pool[h].values && m_pool[h].stored >= 0; });
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field *f = fields[i];
        const int slot = f ? f->fieldNo() : -1;
        if (slot < 0)
            continue;
        Decimal &total = totals[i];
        const DatasetColumn *column = slot < m_dataFieldCount && size_t(slot) < m_columns.size()
                                          ? &m_columns[size_t(slot)]
                                          : nullptr;
        __int128 all = 0;
        if (asRead && column && column->kind() == StoreKind::Decimal && column->size() == quint32(m_storedRows) &&
            column->sumFixed(column->size(), &all)) {
            const bool anyValue = std::any_of(m_view.begin(), m_view.end(), [&](Handle h) {
                return column->state(quint32(m_pool[h].stored)) == DatasetColumn::Value;
            });
            if (anyValue)
                total += Decimal::raw(all, column->scale());
            continue;
        }
        // Else row by row, where each value lies now.
        __int128 stored = 0;
        int storedScale = -1;
        forEachValue(f, [&](const ValueRef &v) {
            if (v.isNull())
                return;
            if (v.isStored() && v.kind() == StoreKind::Decimal && (storedScale < 0 || storedScale == v.scale())) {
                storedScale = v.scale();
                stored += v.fixed();
            } else {
                total += v.toDecimal();
            }
        });
        if (storedScale >= 0)
            total += Decimal::raw(stored, storedScale);
    }
    return totals;
}

} // namespace velmora
