#pragma once
// Telling people: one mail per event (SMTP, STARTTLS where the server offers
// it, or SMTPS) and one JSON object per event POSTed to a webhook. Events
// wait in the store until each channel took them; what is kept from an
// earlier run goes first.
#include "fleet/FleetEvents.h"
#include "fleet/FleetFile.h"
#include "fleet/RetryPolicy.h"

#include <QString>

namespace Quorvel1 {

class TFleetStore;

class TEventSender {
public:
    virtual ~TEventSender() = default;
    // True when the channel took the event; `error` says why not.
    virtual bool SendMail(const TFleetEvent& event, QString& error) = 0;
    virtual bool PostWebhook(const TFleetEvent& event, QString& error) = 0;
};

// The mail's whole text (headers and body, CR LF line ends), readable on a
// phone: the site, the unit, the alarm names and the time in plain words.
QByteArray MailText(const TFleetEvent& event, const QString& from, const QStringList& to, const QDateTime& now);

// Mail and webhook through libcurl.
class TCurlEventSender final : public TEventSender {
public:
    // `password` comes from the file the fleet names, never from a log.
    TCurlEventSender(const TFleetNotify& notify, const QString& password);
    bool SendMail(const TFleetEvent& event, QString& error) override;
    bool PostWebhook(const TFleetEvent& event, QString& error) override;

    // A transfer that takes longer fails and is tried again.
    static constexpr long TransferTimeoutS = 20;
    static constexpr long ConnectTimeoutS = 5;

private:
    TFleetNotify notify_;
    QString password_;
};

struct TDeliveryCount {
    int Delivered = 0; // event-channel pairs taken
    int Kept = 0;      // left in the store for the next run
};

// Delivers every pending event of the fleet over the channels it still
// needs, each with the retry policy; a failure is written to stderr and the
// event kept.
TDeliveryCount DeliverPendingEvents(TFleetStore& store, const QString& fleet, TEventSender& sender,
                                    const TRetryPolicy& policy, TFleetClock& clock);

// The password of the file, its first line without its line end; empty
// with `error` set when it cannot be read.
QString ReadPasswordFile(const QString& path, QString& error);

} // namespace Quorvel1
