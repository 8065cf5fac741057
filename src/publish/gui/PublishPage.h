#pragma once
// The "Publish" page of the properties dialog: the MQTT broker, the login
// (a user and the file that holds the password, never the password itself),
// TLS, the client id, the base topic, Home Assistant discovery and whether
// commands are accepted.
#include "publish/PublishSettings.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace Quorvel1 {

class TPublishPage : public QWidget {
    Q_OBJECT
public:
    explicit TPublishPage(QWidget* parent = nullptr);

    void SetOptions(const TPublishOptions& options);
    TPublishOptions Options() const;
    // What is wrong with the fields; empty when nothing is. The first field
    // concerned takes the focus.
    QString Check();

    QLineEdit* edBroker = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPasswordFile = nullptr;
    QLineEdit* edCAFile = nullptr;
    QCheckBox* cbCheckHostName = nullptr;
    QLineEdit* edClientId = nullptr;
    QLineEdit* edBaseTopic = nullptr;
    QCheckBox* cbDiscovery = nullptr;
    QCheckBox* cbAcceptCommands = nullptr;
    QLabel* lblCommandsWarning = nullptr;
};

} // namespace Quorvel1
