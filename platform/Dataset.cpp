#include "Dataset.h"

#include "ByteWidth.h"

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

Field *Dataset::findField(const QString &name) const { return m_byName.value(name.trimmed().toUpper(), nullptr); }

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
    }
    f->m_precision = precision;
    f->m_scale = scale;
    f->m_declType = declType;
    f->m_fieldNo = m_dataFieldCount++;
    return f;
}

void Dataset::endFields()
{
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
}

// ---------------------------------------------------------------- state

void Dataset::setState(DatasetState s)
{
    if (s == m_state)
        return;
    m_state = s;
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
    m_view.clear();
    m_rows.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_buffer.clear();
    m_editRow = nullptr;
    m_modified = false;
    m_override = nullptr;
}

void Dataset::reserveRows(size_t n)
{
    m_rows.reserve(n);
    m_view.reserve(n);
}

void Dataset::addFetchedRow(std::vector<QVariant> &&values)
{
    auto r = std::make_unique<Row>();
    r->id = m_nextId++;
    r->cur = std::move(values);
    if (int(r->cur.size()) < slotCount())
        r->cur.resize(size_t(slotCount()));
    m_view.push_back(r.get());
    m_rows.push_back(std::move(r));
}

void Dataset::doOpen()
{
    // In-memory: the defined fields, no rows.
    renumber(m_fields, &m_dataFieldCount);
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
        calculateAll();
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
    emit scrolled();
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

Dataset::Row *Dataset::recordRow() const
{
    if (m_override)
        return m_override;
    if (isEditing())
        return m_editRow;
    if (m_cur >= 0 && m_cur < int(m_view.size()))
        return m_view[size_t(m_cur)];
    return nullptr;
}

const std::vector<QVariant> &Dataset::recordValues() const
{
    static const std::vector<QVariant> empty;
    if (m_calcValues)
        return *m_calcValues;
    if (m_override)
        return m_override->cur;
    if (isEditing())
        return m_buffer;
    if (Row *r = recordRow())
        return r->cur;
    return empty;
}

QVariant Dataset::readValue(const Field *f) const
{
    const auto &v = recordValues();
    if (f->m_fieldNo < 0 || f->m_fieldNo >= int(v.size()))
        return {};
    return v[size_t(f->m_fieldNo)];
}

QVariant Dataset::readOldValue(const Field *f) const
{
    Row *r = recordRow();
    if (!r || f->m_fieldNo < 0)
        return {};
    if (r->status == UpdateStatus::Inserted || (m_state == DatasetState::Insert && r == m_editRow && !m_override))
        return {};
    const auto &v = r->orig.empty() ? r->cur : r->orig;
    return f->m_fieldNo < int(v.size()) ? v[size_t(f->m_fieldNo)] : QVariant();
}

static bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    if (a.metaType() == QMetaType::fromType<Decimal>() && b.metaType() == QMetaType::fromType<Decimal>())
        return a.value<Decimal>() == b.value<Decimal>();
    return a == b;
}

void Dataset::writeValue(Field *f, const QVariant &v)
{
    if (m_calcValues) {
        if (f->kind() == FieldKind::Data)
            throw DatasetError(QStringLiteral("Field '%1' cannot be modified while calculating").arg(f->fieldName()));
        (*m_calcValues)[size_t(f->m_fieldNo)] = v;
        return;
    }
    if (!isEditing())
        throw DatasetError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    if (f->kind() != FieldKind::Data)
        throw DatasetError(QStringLiteral("Field '%1' cannot be modified").arg(f->fieldName()));
    if (f->readOnly())
        throw DatasetError(QStringLiteral("Field '%1' cannot be modified").arg(f->fieldName()));
    QVariant &slot = m_buffer[size_t(f->m_fieldNo)];
    if (sameValue(slot, v) && slot.typeId() == v.typeId()) {
        m_modified = true;
        return;
    }
    slot = v;
    m_modified = true;
    calculateValues(m_buffer);
    emit fieldChanged(f);
    if (m_cur >= 0)
        emit recordChanged(m_cur);
    if (f->onChange)
        f->onChange(f);
}

QVariant Dataset::valueAt(int row, const Field *f) const
{
    if (row < 0 || row >= int(m_view.size()) || f->m_fieldNo < 0)
        return {};
    Row *r = m_view[size_t(row)];
    const auto &v = (isEditing() && r == m_editRow) ? m_buffer : r->cur;
    return f->m_fieldNo < int(v.size()) ? v[size_t(f->m_fieldNo)] : QVariant();
}

QVariant Dataset::oldValueAt(int row, const Field *f) const
{
    if (row < 0 || row >= int(m_view.size()) || f->m_fieldNo < 0)
        return {};
    Row *r = m_view[size_t(row)];
    if (r->status == UpdateStatus::Inserted)
        return {};
    const auto &v = r->orig.empty() ? r->cur : r->orig;
    return f->m_fieldNo < int(v.size()) ? v[size_t(f->m_fieldNo)] : QVariant();
}

// ---------------------------------------------------------------- calculated and lookup fields

bool Dataset::hasComputedFields() const
{
    for (auto &f : m_fields)
        if (f->kind() != FieldKind::Data)
            return true;
    return false;
}

void Dataset::calculateValues(std::vector<QVariant> &values, bool useCache)
{
    if (!hasComputedFields() || m_calcValues)
        return;
    m_calcValues = &values;
    auto g = finally([this] { m_calcValues = nullptr; });
    for (auto &fp : m_fields) {
        Field *f = fp.get();
        if (f->kind() == FieldKind::Calculated) {
            values[size_t(f->m_fieldNo)] = QVariant();
            continue;
        }
        if (f->kind() != FieldKind::Lookup)
            continue;
        QVariant result;
        Dataset *src = f->lookupDataset();
        if (src && src->active()) {
            QVariantList keys;
            QStringList parts;
            bool anyNull = false;
            for (const QString &k : splitNames(f->keyFields())) {
                Field *kf = findField(k);
                const QVariant kv = kf ? values[size_t(kf->m_fieldNo)] : QVariant();
                anyNull = anyNull || !kv.isValid() || kv.isNull();
                keys << kv;
                parts << Field::plainTextOfAny(kv);
            }
            if (!anyNull) {
                if (useCache) {
                    auto it = m_lookupCache.find(f);
                    if (it == m_lookupCache.end()) {
                        LookupCache c;
                        const QStringList lk = splitNames(f->lookupKeyFields());
                        std::vector<Field *> lkf;
                        for (const QString &n : lk)
                            lkf.push_back(src->findField(n));
                        Field *res = src->findField(f->lookupResultField());
                        for (int r = 0; r < src->recordCount(); ++r) {
                            QStringList kp;
                            for (Field *x : lkf)
                                kp << (x ? Field::plainTextOfAny(src->valueAt(r, x)) : QString());
                            const QString key = kp.join(QChar(0x1f));
                            if (!c.map.contains(key))
                                c.map.insert(key, res ? src->valueAt(r, res) : QVariant());
                        }
                        it = m_lookupCache.insert(f, c);
                    }
                    result = it->map.value(parts.join(QChar(0x1f)));
                } else {
                    result = src->lookup(f->lookupKeyFields(), keys, f->lookupResultField());
                }
            }
        }
        values[size_t(f->m_fieldNo)] = result;
    }
    calcFields();
}

void Dataset::calculateAll()
{
    if (!hasComputedFields())
        return;
    m_lookupCache.clear();
    for (auto &r : m_rows)
        calculateValues(r->cur, true);
    m_lookupCache.clear();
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
        emit scrolled();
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
        emit scrolled();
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
        emit scrolled();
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
    emit scrolled();
    if (events)
        afterScroll();
}

void Dataset::setRecNo(int recNo) { moveTo(recNo - 1); }

Bookmark Dataset::bookmark() const
{
    if (isEditing() && m_state == DatasetState::Insert)
        return 0;
    Row *r = (m_cur >= 0 && m_cur < int(m_view.size())) ? m_view[size_t(m_cur)] : nullptr;
    return r ? r->id : 0;
}

Bookmark Dataset::bookmarkAt(int row) const
{
    return (row >= 0 && row < int(m_view.size())) ? m_view[size_t(row)]->id : 0;
}

int Dataset::rowOfBookmark(Bookmark b) const
{
    if (b == 0)
        return -1;
    if (m_cur >= 0 && m_cur < int(m_view.size()) && m_view[size_t(m_cur)]->id == b)
        return m_cur;
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->id == b)
            return int(i);
    return -1;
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
    const QStringList names = splitNames(keyFields);
    std::vector<const Field *> fs;
    for (const QString &n : names)
        fs.push_back(fieldByName(n));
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
    const QStringList res = splitNames(resultFields);
    if (res.size() == 1)
        return valueAt(r, fieldByName(res.first()));
    QVariantList out;
    for (const QString &n : res)
        out << valueAt(r, fieldByName(n));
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
    // The new row sits in the row cache before the row it is inserted in front of.
    auto r = std::make_unique<Row>();
    r->id = m_nextId++;
    r->cur.resize(size_t(slotCount()));
    Row *p = r.get();
    if (viewPos < int(m_view.size())) {
        Row *before = m_view[size_t(viewPos)];
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [before](const auto &x) { return x.get() == before; });
        m_rows.insert(it, std::move(r));
    } else {
        m_rows.push_back(std::move(r));
    }
    m_returnRow = m_cur;
    emit aboutToInsertRow(viewPos);
    m_view.insert(m_view.begin() + viewPos, p);
    m_editRow = p;
    m_buffer.assign(size_t(slotCount()), QVariant());
    m_cur = viewPos;
    m_bof = m_eof = false;
    emit rowInserted(viewPos);
    setState(DatasetState::Insert);
    try {
        newRecord();
        calculateValues(m_buffer);
    } catch (...) {
        discardNewRow();
        setState(DatasetState::Browse);
        emit scrolled();
        throw;
    }
    m_modified = false;
    emit scrolled();
    afterInsert();
    afterScroll();
}

void Dataset::discardNewRow()
{
    Row *p = m_editRow;
    const int pos = int(std::find(m_view.begin(), m_view.end(), p) - m_view.begin());
    if (pos < int(m_view.size())) {
        emit aboutToRemoveRow(pos);
        m_view.erase(m_view.begin() + pos);
        emit rowRemoved(pos);
    }
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [p](const auto &x) { return x.get() == p; }), m_rows.end());
    m_editRow = nullptr;
    m_buffer.clear();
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
    m_buffer = m_editRow->cur;
    m_modified = false;
    setState(DatasetState::Edit);
    afterEdit();
}

void Dataset::checkTextWidths() const
{
    for (const auto &fp : m_fields) {
        const Field *f = fp.get();
        if (f->kind() != FieldKind::Data || f->dataType() != FieldType::String || f->size() <= 0)
            continue;
        const QVariant &v = m_buffer[size_t(f->m_fieldNo)];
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
    calculateValues(m_buffer);
    Row *r = m_editRow;
    const bool inserting = m_state == DatasetState::Insert;
    if (m_cached) {
        if (inserting)
            r->status = UpdateStatus::Inserted;
        else if (r->status == UpdateStatus::Unmodified) {
            r->orig = r->cur;
            r->status = UpdateStatus::Modified;
        }
        r->cur = m_buffer;
    } else if (canWrite()) {
        // Written at once: the fields read the new values and the old ones as read.
        std::vector<QVariant> saved = r->cur;
        r->orig = inserting ? std::vector<QVariant>() : saved;
        r->cur = m_buffer;
        if (inserting)
            r->status = UpdateStatus::Inserted;
        m_override = r;
        try {
            startApply();
            applyRow(inserting ? UpdateKind::Insert : UpdateKind::Modify);
            finishApply(true);
        } catch (...) {
            m_override = nullptr;
            finishApply(false);
            r->cur = saved;
            r->orig.clear();
            r->status = UpdateStatus::Unmodified;
            throw;
        }
        m_override = nullptr;
        r->orig.clear();
        r->status = UpdateStatus::Unmodified;
    } else {
        r->cur = m_buffer;
    }
    m_editRow = nullptr;
    m_buffer.clear();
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
        m_editRow = nullptr;
        m_buffer.clear();
        m_modified = false;
    }
    setState(DatasetState::Browse);
    if (m_cur >= 0)
        emit recordChanged(m_cur);
    emit scrolled();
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
        m_editRow = nullptr;
        m_buffer.clear();
        m_modified = false;
    }
    const int pos = m_cur;
    Row *r = m_view[size_t(pos)];
    if (!m_cached && canWrite()) {
        m_override = r;
        try {
            startApply();
            applyRow(UpdateKind::Delete);
            finishApply(true);
        } catch (...) {
            m_override = nullptr;
            finishApply(false);
            setState(DatasetState::Browse);
            throw;
        }
        m_override = nullptr;
    }
    emit aboutToRemoveRow(pos);
    m_view.erase(m_view.begin() + pos);
    if (m_cached && r->status != UpdateStatus::Inserted) {
        if (r->status == UpdateStatus::Unmodified)
            r->orig = r->cur;
        r->status = UpdateStatus::Deleted;
    } else {
        m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [r](const auto &x) { return x.get() == r; }),
                     m_rows.end());
    }
    emit rowRemoved(pos);
    m_cur = std::min(pos, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
    setState(DatasetState::Browse);
    emit scrolled();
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

bool Dataset::updatesPending() const
{
    for (const auto &r : m_rows)
        if (r->status != UpdateStatus::Unmodified)
            return true;
    return false;
}

UpdateStatus Dataset::updateStatus() const { return updateStatusAt(m_cur); }

UpdateStatus Dataset::updateStatusAt(int row) const
{
    if (row < 0 || row >= int(m_view.size()))
        return UpdateStatus::Unmodified;
    return m_view[size_t(row)]->status;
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
    std::vector<Row *> pending;
    for (const auto &r : m_rows)
        if (r->status != UpdateStatus::Unmodified)
            pending.push_back(r.get());
    if (pending.empty())
        return;
    std::vector<Row *> applied;
    startApply();
    try {
        for (Row *r : pending) {
            const UpdateKind kind = r->status == UpdateStatus::Inserted ? UpdateKind::Insert
                                    : r->status == UpdateStatus::Deleted ? UpdateKind::Delete
                                                                         : UpdateKind::Modify;
            for (;;) {
                m_override = r;
                try {
                    applyRow(kind);
                    m_override = nullptr;
                    applied.push_back(r);
                    break;
                } catch (const DbError &e) {
                    m_override = nullptr;
                    // The failed row becomes the current one, so a handler can put it back into edit.
                    const int vr = int(std::find(m_view.begin(), m_view.end(), r) - m_view.begin());
                    if (vr < int(m_view.size()) && vr != m_cur) {
                        m_cur = vr;
                        m_bof = m_eof = false;
                        emit scrolled();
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
        m_override = nullptr;
        finishApply(false);
        throw;
    }
    finishApply(true);
    // What went through is now what the database holds.
    for (Row *r : applied) {
        if (r->status == UpdateStatus::Deleted) {
            m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [r](const auto &x) { return x.get() == r; }),
                         m_rows.end());
        } else {
            r->orig.clear();
            r->status = UpdateStatus::Unmodified;
        }
    }
}

void Dataset::commitUpdates()
{
    checkBrowseMode();
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [](const auto &x) { return x->status == UpdateStatus::Deleted; }),
                 m_rows.end());
    for (auto &r : m_rows) {
        r->orig.clear();
        r->status = UpdateStatus::Unmodified;
    }
}

void Dataset::rebuildView()
{
    m_view.clear();
    for (auto &r : m_rows)
        if (r->status != UpdateStatus::Deleted)
            m_view.push_back(r.get());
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
                                [](const auto &x) { return x->status == UpdateStatus::Inserted; }),
                 m_rows.end());
    for (auto &r : m_rows) {
        if (!r->orig.empty())
            r->cur = std::move(r->orig);
        r->orig.clear();
        r->status = UpdateStatus::Unmodified;
    }
    rebuildView();
    int cur = rowOfBookmark(b);
    if (cur < 0)
        cur = std::min(oldCur, int(m_view.size()) - 1);
    m_cur = m_view.empty() ? -1 : std::max(cur, 0);
    m_bof = m_eof = m_view.empty();
    emit rowsReset();
    emit scrolled();
}

void Dataset::revertRecord()
{
    checkActive();
    if (isEditing())
        cancel();
    if (m_cur < 0)
        return;
    Row *r = m_view[size_t(m_cur)];
    if (r->status == UpdateStatus::Inserted) {
        const int pos = m_cur;
        emit aboutToRemoveRow(pos);
        m_view.erase(m_view.begin() + pos);
        m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [r](const auto &x) { return x.get() == r; }),
                     m_rows.end());
        emit rowRemoved(pos);
        m_cur = std::min(pos, int(m_view.size()) - 1);
        m_bof = m_eof = m_view.empty();
        emit scrolled();
        return;
    }
    if (r->status == UpdateStatus::Modified) {
        r->cur = std::move(r->orig);
        r->orig.clear();
        r->status = UpdateStatus::Unmodified;
        emit recordChanged(m_cur);
        emit scrolled();
    }
}

// ---------------------------------------------------------------- events

void Dataset::setHandler(DatasetEvent e, Handler h) { m_handlers.insert(int(e), std::move(h)); }

Dataset::Handler Dataset::handler(DatasetEvent e) const { return m_handlers.value(int(e)); }

void Dataset::fire(DatasetEvent e)
{
    auto it = m_handlers.constFind(int(e));
    if (it != m_handlers.constEnd() && *it)
        (*it)(this);
}

} // namespace velmora
