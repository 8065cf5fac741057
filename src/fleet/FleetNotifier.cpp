/*
 * Sends fleet events as SMTP mail and as JSON webhook posts through libcurl. TCurlEventSender
 * holds the notify settings and the password and makes one easy handle per send, uploading the
 * message MailText builds or posting the event's Json. DeliverPendingEvents takes the store's
 * pending events in turn, tries mail and then the webhook for each under the retry policy, and
 * marks each success in the store. ReadPasswordFile supplies the password the sender is built
 * with.
 */
#include "fleet/FleetNotifier.h"

#include "fleet/FleetStore.h"

#include <QFile>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace Quorvel1 {

namespace {

void InitialiseCurl()
{
    // curl_global_init is not thread-safe, so call_once runs it exactly once however many senders
    // are built.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TUpload {
    QByteArray bytes;
    qsizetype at = 0;
};

// libcurl's read callback: it copies at most size*count bytes from where the last call stopped,
// and returning 0 once all bytes are gone ends the upload. A 100-byte message read into a 64-byte
// buffer goes as 64, then 36, then 0.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<TUpload*>(user);
    const size_t n = std::min<size_t>(size * count, size_t(upload->bytes.size() - upload->at));
    std::memcpy(buffer, upload->bytes.constData() + upload->at, n);
    upload->at += qsizetype(n);
    return n;
}

// Without a write function libcurl prints the answer to standard output; returning the full size
// tells it every byte was taken.
size_t DiscardBody(char*, size_t size, size_t count, void*)
{
    return size * count;
}

using TCurl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using TCurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

QString MailSender(const TFleetNotify& notify)
{
    if (!notify.From.isEmpty())
        return notify.From;
    // Zeroed and filled to one byte short, so the name stays terminated even if it is cut; an
    // error or an empty name falls back to localhost.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == 0)
        std::strcpy(host, "localhost");
    return QStringLiteral("quorvel@") + QString::fromLocal8Bit(host);
}

// Headers may carry only ASCII: other text goes as RFC 2047 words.
QByteArray HeaderText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    bool ascii = true;
    for (const char c : utf8)
        ascii = ascii && uchar(c) < 0x80;
    // A single byte of 0x80 or more turns the whole text into one base64 encoded word; plain ASCII
    // goes unchanged.
    return ascii ? utf8 : "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

} // namespace

QByteArray MailText(const TFleetEvent& event, const QString& from, const QStringList& to, const QDateTime& now)
{
    QByteArray text;
    // Each header ends in CRLF, and the empty line after Content-Transfer-Encoding separates the
    // headers from the body.
    text += "Date: " + now.toUTC().toString(Qt::RFC2822Date).toUtf8() + "\r\n";
    text += "From: <" + from.toUtf8() + ">\r\n";
    QStringList bracketed;
    for (const QString& address : to)
        bracketed.append(QLatin1Char('<') + address + QLatin1Char('>'));
    text += "To: " + bracketed.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    text += "Subject: " + HeaderText(event.Subject()) + "\r\n";
    // A new UUID on every call, so every try of the same event gets its own Message-ID.
    text += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "@quorvel>\r\n";
    text += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    // The event's sentence and a blank line come first, then labelled lines; File, Unit and Alarms
    // appear only when set, and the alarms line is labelled Trips for trip_raised.
    QStringList body{event.Text, QString()};
    body.append(QStringLiteral("Site: %1").arg(event.Site));
    if (!event.File.isEmpty())
        body.append(QStringLiteral("File: %1").arg(event.File));
    if (event.Unit)
        body.append(QStringLiteral("Unit: %1").arg(*event.Unit));
    if (!event.Alarms.isEmpty())
        body.append(QStringLiteral("%1: %2")
                        .arg(event.Event == FleetEvent::TripRaised ? QStringLiteral("Trips") : QStringLiteral("Alarms"),
                             event.Alarms.join(QStringLiteral(", "))));
    body.append(QStringLiteral("Time: %1").arg(event.Time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"))));
    body.append(QStringLiteral("Event: %1").arg(event.Event));
    for (QString line : body) {
        // A line of one dot alone would end the message early on the wire.
        if (line.startsWith(QLatin1Char('.')))
            line.prepend(QLatin1Char('.'));
        text += line.toUtf8() + "\r\n";
    }
    return text;
}

TCurlEventSender::TCurlEventSender(const TFleetNotify& notify, const QString& password)
    : notify_(notify), password_(password)
{
    InitialiseCurl();
}

bool TCurlEventSender::SendMail(const TFleetEvent& event, QString& error)
{
    TCurl curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        error = QStringLiteral("cannot start a mail transfer");
        return false;
    }
    const QUrl url(notify_.Smtp);
    QUrl target = url;
    target.setUserInfo(QString());
    const QByteArray targetText = target.toString().toUtf8();
    const QByteArray user = url.userName(QUrl::FullyDecoded).toUtf8();
    const QByteArray password = password_.toUtf8();
    const QString from = MailSender(notify_);
    // Envelope addresses go in angle brackets, the form SMTP's MAIL FROM and RCPT TO take.
    const QByteArray fromText = '<' + from.toUtf8() + '>';
    curl_slist* rawList = nullptr;
    for (const QString& address : notify_.Mail)
        rawList = curl_slist_append(rawList, ('<' + address.toUtf8() + '>').constData());
    TCurlList recipients(rawList, &curl_slist_free_all);
    // ReadUpload reads from upload during curl_easy_perform, so it must live until that call
    // returns.
    TUpload upload{MailText(event, from, notify_.Mail, QDateTime::currentDateTimeUtc())};

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, targetText.constData());
    // STARTTLS where the server offers it; smtps:// is TLS from the start.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    // With no user in the URL no login is attempted, even when a password was read.
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, fromText.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutS);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, TransferTimeoutS);
    // Keeps libcurl from using signals for its timeouts, which a multi-threaded program needs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        error = QStringLiteral("mail to %1 not sent: %2").arg(notify_.Mail.join(QStringLiteral(", ")),
                                                              QString::fromUtf8(curl_easy_strerror(rc)));
        return false;
    }
    return true;
}

bool TCurlEventSender::PostWebhook(const TFleetEvent& event, QString& error)
{
    TCurl curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        error = QStringLiteral("cannot start a webhook transfer");
        return false;
    }
    const QByteArray url = notify_.Webhook.toUtf8();
    const QByteArray body = event.Json();
    TCurlList headers(curl_slist_append(nullptr, "Content-Type: application/json"), &curl_slist_free_all);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // The size is passed explicitly, so libcurl does not look for a terminating zero in the body.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &DiscardBody);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutS);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, TransferTimeoutS);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        error = QStringLiteral("webhook %1 not reached: %2").arg(notify_.Webhook, QString::fromUtf8(curl_easy_strerror(rc)));
        return false;
    }
    long status = 0;
    // A finished transfer may carry any HTTP status, so only 2xx counts as delivered: 404 gives
    // "answered 404", and a status never read stays 0 and fails too.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        error = QStringLiteral("webhook %1 answered %2").arg(notify_.Webhook).arg(status);
        return false;
    }
    return true;
}

TDeliveryCount DeliverPendingEvents(TFleetStore& store, const QString& fleet, TEventSender& sender,
                                    const TRetryPolicy& policy, TFleetClock& clock)
{
    TDeliveryCount count;
    // A channel that failed every try of one event is not tried again in
    // this run: its events wait for the next one instead of each costing
    // the whole retry time.
    bool down[3] = {false, false, false};
    // Mail is offered before the webhook for each event, each only while it is still pending.
    for (const TStoredEvent& stored : store.PendingEvents(fleet)) {
        const auto deliver = [&](int channel) {
            if (down[channel]) {
                // Kept counts every delivery left undone, whether it was skipped here or tried and
                // failed.
                ++count.Kept;
                return;
            }
            QString error;
            // policy.Run repeats the send by its own rules and returns whether it succeeded; error
            // keeps the message of the last failed try.
            const bool sent = policy.Run(clock, [&] {
                return channel == FleetChannel::Mail ? sender.SendMail(stored.Event, error)
                                                     : sender.PostWebhook(stored.Event, error);
            });
            if (sent) {
                // Only a success is marked, per channel; a failure leaves the store unchanged, so
                // that channel is still pending next run.
                store.MarkDelivered(stored.Id, channel);
                ++count.Delivered;
            } else {
                ++count.Kept;
                down[channel] = true;
                std::fprintf(stderr, "quorvel: %s; kept for the next run\n", error.toLocal8Bit().constData());
            }
        };
        if (stored.MailPending)
            deliver(FleetChannel::Mail);
        if (stored.WebhookPending)
            deliver(FleetChannel::Webhook);
    }
    return count;
}

QString ReadPasswordFile(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the SMTP password file %1: %2").arg(path, file.errorString());
        return QString();
    }
    // Only the first line is the password; trailing CR and LF are cut, so files with Windows line
    // ends work. An empty file yields an empty password and no error.
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace Quorvel1
