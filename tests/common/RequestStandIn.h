#pragma once
// A stand-in for a window of another folder: an empty dialog named by the kind it
// stands in for, taking every request of the kit and keeping the last of each, so
// that a test can check what the opener handed over.
#include "WindowRegistry.h"
#include "WindowRequests.h"

#include <QDialog>
#include <optional>

#if __has_include("PropertyRequests.h")
#include "PropertyRequests.h"
#define VELMORA_STANDIN_PROPERTY 1
#endif

namespace velmora::test {

class RequestStandIn : public QDialog,
                       public TakesRequest<PrintRequest>,
                       public TakesRequest<RoomWindowRequest>,
                       public TakesRequest<RoomCardRequest>,
                       public TakesRequest<AttachmentRequest>,
#ifdef VELMORA_STANDIN_PROPERTY
                       public TakesRequest<RoomEntryRequest>,
                       public TakesRequest<RegionEditRequest>,
                       public TakesRequest<RoomImportRequest>,
                       public TakesRequest<RoomModelRequest>,
                       public TakesRequest<RoomFieldSettingsRequest>,
#endif
                       public TakesRequest<RecordEditRequest> {
public:
    RequestStandIn(const QString &kind, QWidget *owner) : QDialog(owner) { setObjectName(kind); }
    void takeRequest(const PrintRequest &r) override { Print = r; }
    void takeRequest(const RoomWindowRequest &r) override { Room = r; }
    void takeRequest(const RoomCardRequest &r) override { Card = r; }
    void takeRequest(const AttachmentRequest &r) override { Attachment = r; }
    void takeRequest(const RecordEditRequest &r) override { Record = r; }
#ifdef VELMORA_STANDIN_PROPERTY
    void takeRequest(const RoomEntryRequest &r) override { RoomEntry = r; }
    void takeRequest(const RegionEditRequest &r) override { Region = r; }
    void takeRequest(const RoomImportRequest &r) override { Import = r; }
    void takeRequest(const RoomModelRequest &r) override { Models = r; }
    void takeRequest(const RoomFieldSettingsRequest &r) override { FieldSettings = r; }
    std::optional<RoomEntryRequest> RoomEntry;
    std::optional<RegionEditRequest> Region;
    std::optional<RoomImportRequest> Import;
    std::optional<RoomModelRequest> Models;
    std::optional<RoomFieldSettingsRequest> FieldSettings;
#endif

    std::optional<PrintRequest> Print;
    std::optional<RoomWindowRequest> Room;
    std::optional<RoomCardRequest> Card;
    std::optional<AttachmentRequest> Attachment;
    std::optional<RecordEditRequest> Record;
};

// Registers the stand-in under `kind` (replacing what is registered there).
inline void registerRequestStandIn(const QString &kind)
{
    WindowRegistry::add(kind, [kind](QWidget *owner) -> QWidget * { return new RequestStandIn(kind, owner); });
}

} // namespace velmora::test
