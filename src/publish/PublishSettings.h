#pragma once
// The publisher's settings, kept in the program settings' section "Publish".
// An empty broker turns publishing off. The password is never a setting:
// PasswordFile names the file it is read from, at each connection.
#include "settings/IniBindings.h"

#include <QString>

namespace Quorvel1 {

class TIniExt;

struct TPublishOptions {
    QString Broker;       // mqtt://HOST:PORT or mqtts://HOST:PORT; empty: off
    QString User;         // empty: no login
    QString PasswordFile; // first line is the password
    QString CAFile;       // empty: the system's certificate authorities
    QString ClientId;     // empty: made from the host and the site
    QString BaseTopic = QStringLiteral("quorvel");
    bool Discovery = true;       // Home Assistant discovery
    bool AcceptCommands = false; // clear_alarms/set
    // Off only with a named CA: the broker's certificate is still checked
    // against that CA, its host name is not.
    bool CheckHostName = true;

    bool Enabled() const { return !Broker.trimmed().isEmpty(); }
    // What is wrong with the options, in one sentence; empty when nothing is.
    // A disabled publisher has nothing wrong.
    QString Problem() const;
    bool operator==(const TPublishOptions&) const = default;
};

class TPublishSettings {
public:
    static constexpr const char* Section = "Publish";

    explicit TPublishSettings(TIniExt& store);
    TPublishSettings(const TPublishSettings&) = delete;
    TPublishSettings& operator=(const TPublishSettings&) = delete;

    TPublishOptions Read() const;
    void Write(const TPublishOptions& options) const;

private:
    TIniSection section_;
    TIniString broker_;
    TIniString user_;
    TIniString passwordFile_;
    TIniString caFile_;
    TIniString clientId_;
    TIniString baseTopic_;
    TIniBool discovery_;
    TIniBool acceptCommands_;
    TIniBool checkHostName_;
};

// The password in the first line of `path` (without its line end). False
// with `error` naming the file (never its contents) when it cannot be read.
bool ReadPasswordFile(const QString& path, QString& password, QString& error);

} // namespace Quorvel1
