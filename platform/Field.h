#pragma once
#include "DatasetColumn.h"
#include "DbError.h"
#include "Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace velmora {

class Dataset;

// Type of a field, taken from the column's declared type.
enum class FieldType {
    Unknown,
    String,   // text with a byte width (size)
    Integer,
    Decimal,  // exact, with a scale
    Float,    // binary floating point (FLOAT / REAL columns only)
    Boolean,
    Date,
    Time,
    DateTime,
    Memo,     // text without a width
    Blob,
};

enum class FieldKind { Data, Lookup, Calculated };

// One value of a dataset read where it lies: in the dataset's column arrays or
// in the open record. Valid until the dataset's rows change (a post, a delete, a
// close). Reading copies nothing but what the asked form needs; the conversions
// are those of the Field::as* functions.
class ValueRef {
public:
    ValueRef() = default;
    ValueRef(const DatasetColumn *column, quint32 row) : m_col(column), m_row(row) {}
    explicit ValueRef(const QVariant *value) : m_var(value) {}

    bool isNull() const
    {
        return m_col ? m_col->isNull(m_row) : (!m_var || !m_var->isValid() || m_var->isNull());
    }
    // Whether the value sits in the column's typed array, in the form kind() names;
    // then fixed(), floatValue() or bytes() read it in place.
    bool isStored() const { return m_col && m_col->state(m_row) == DatasetColumn::Value; }
    StoreKind kind() const { return m_col ? m_col->kind() : StoreKind::Variant; }
    int scale() const { return m_col ? m_col->scale() : 0; }
    qint64 fixed() const { return m_col->fixed(m_row); }
    double floatValue() const { return m_col->floatAt(m_row); }
    QByteArrayView bytes() const { return m_col->bytes(m_row); } // Text (UTF-8) and Blob

    QVariant toVariant() const;
    // The variant it refers to when it is no column's cell; nullptr for a cell or none.
    const QVariant *variant() const { return m_col ? nullptr : m_var; }
    QString toString() const; // plain text, as Field::asString
    Decimal toDecimal() const;
    qlonglong toInteger() const;
    double toDouble() const;
    bool toBool() const;
    QDate toDate() const;
    QDateTime toDateTime() const;
    QByteArray toBytes() const;

private:
    const DatasetColumn *m_col = nullptr;
    quint32 m_row = 0;
    const QVariant *m_var = nullptr;
};

// A number written with a display format of the kind fields take ("#,##0.00", "###,###.##",
// "0.####", with text around it kept); the one writer of formatted numbers.
QString FormatNumberText(const Decimal &value, const QString &format);

// One column of a dataset. Values live in the dataset's rows; a field reads and
// writes the current row (or, with the *At functions, any row without moving).
class Field {
public:
    Field(Dataset *dataset, const QString &name, FieldType type, int size = 0, int scale = 0,
          FieldKind kind = FieldKind::Data);

    Dataset *dataset() const { return m_dataset; }
    QString fieldName() const { return m_name; } // upper case
    FieldType dataType() const { return m_type; }
    FieldKind kind() const { return m_kind; }
    bool isCalculated() const { return m_kind == FieldKind::Calculated; }
    bool isLookup() const { return m_kind == FieldKind::Lookup; }
    bool isNumeric() const
    {
        return m_type == FieldType::Integer || m_type == FieldType::Decimal || m_type == FieldType::Float;
    }
    // Byte width of a text column (a non-ASCII character counts two); 0 when unlimited.
    int size() const { return m_size; }
    int precision() const { return m_precision; }
    int scale() const { return m_scale; }
    // Declared type as the database reported it ("VARCHAR(20)", "NUMERIC(20,2)").
    QString declaredType() const { return m_declType; }

    // Position in the field order (grid column order); changing it moves the field.
    int index() const;
    void setIndex(int index);
    // Slot of the value in a row; fixed while the dataset is open.
    int fieldNo() const { return m_fieldNo; }

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString &label);
    int displayWidth() const { return m_displayWidth; } // characters
    void setDisplayWidth(int width);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool ro) { m_readOnly = ro; }
    bool required() const { return m_required; }
    void setRequired(bool r) { m_required = r; }
    // Display format: numbers "#,##0.00" / "0.00" style; dates a Qt date format. Empty: the plain text.
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f);
    QString editFormat() const { return m_editFormat; }
    void setEditFormat(const QString &f) { m_editFormat = f; }

    // Lookup fields: the value of `lookupResultField` of the row of `lookupDataset`
    // whose `lookupKeyFields` equal this dataset's `keyFields` (names separated by ';').
    Dataset *lookupDataset() const { return m_lookupDataset; }
    QString keyFields() const { return m_keyFields; }
    QString lookupKeyFields() const { return m_lookupKeyFields; }
    QString lookupResultField() const { return m_lookupResultField; }
    void setLookup(Dataset *lookupDataset, const QString &keyFields, const QString &lookupKeyFields,
                   const QString &lookupResultField);

    // Current row.
    ValueRef ref() const;            // the value in place, without a copy
    QVariant value() const;          // typed: QString, qlonglong, Decimal, double, bool, QDate, QTime, QDateTime, QByteArray; null QVariant when empty
    void setValue(const QVariant &v); // converted to the field's type; ConvertError when it does not convert
    QVariant oldValue() const;       // the value as read from the database (before any cached change)
    ValueRef oldRef() const;         // oldValue() in place, without a copy
    bool isNull() const;
    void clear() { setValue(QVariant()); }

    QString asString() const;        // plain text of the value (decimals with their scale, date-times without a time as yyyy-MM-dd)
    void setAsString(const QString &text) { setText(text); }
    QString displayText() const;     // with the display format
    QString text() const;            // editing text (edit format, else the plain text)
    void setText(const QString &text); // parses; ConvertError on bad text; empty text clears
    Decimal asDecimal() const;
    qlonglong asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

    // Any row of the dataset (0-based visible row), without moving the cursor.
    ValueRef refAt(int row) const;
    QVariant valueAt(int row) const;
    QString displayTextAt(int row) const;
    QString displayTextOf(const ValueRef &v) const; // with the display format

    // Conversions used by the dataset and the controls.
    QVariant convert(const QVariant &v) const;    // to the stored type; ConvertError
    QVariant parseText(const QString &t) const;   // text to the stored type; ConvertError
    QString plainText(const QVariant &v) const;   // stored value to plain text
    static QString plainTextOfAny(const QVariant &v);
    QString formatDisplay(const QVariant &v) const;

    // Called after the value of the current row changed.
    std::function<void(Field *)> onChange;

private:
    friend class Dataset;
    void notifyLayout();

    Dataset *m_dataset;
    QString m_name;
    FieldType m_type;
    int m_size = 0;
    int m_precision = 0;
    int m_scale = 0;
    FieldKind m_kind;
    QString m_declType;
    int m_fieldNo = -1;
    QString m_label;
    int m_displayWidth = 0;
    bool m_visible = true;
    int m_tag = 0;
    bool m_readOnly = false;
    bool m_required = false;
    QString m_displayFormat;
    QString m_editFormat;
    Dataset *m_lookupDataset = nullptr;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};

// Default display width in characters of a field of this type and size.
int defaultDisplayWidth(FieldType type, int size);
// The type of a declared column type ("VARCHAR(20)" -> String 20; "NUMERIC(20,2)" -> Decimal scale 2).
FieldType fieldTypeFromDeclared(const QString &decl, int *size, int *precision, int *scale);

} // namespace velmora
